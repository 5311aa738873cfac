#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "progress/SaveData.h"
#include "shared/Event.h"

namespace lumo {

// Owner of the one SaveData record and its file in the persistent data folder
// (see shared/Storage.h). Main thread only; events are raised synchronously.
namespace SaveManager {

inline constexpr const char* FileName = "lumoveldrix_save.json";
inline constexpr int MaxTransactionKeys = 500;
// Lists and objects nested deeper than this (anywhere in the text) make it not a record.
inline constexpr int MaxDepth = 64;
// A save file or record text longer than this is refused unread (a real record is a few KB).
inline constexpr size_t MaxFileBytes = 8 * 1024 * 1024;
inline constexpr int MaxStars = 3;
// Copies kept of files that were not a record before they are written over.
inline constexpr int KeptCopies = 3;

std::string PathMain();
std::string PathTemp();
std::string PathBackup();
// The n-th newest kept copy, n = 1..KeptCopies.
std::string PathKept(int n);

// Raised after every successful Save, with its reason.
extern Event<const std::string&> Saved;
// Raised whenever the record is replaced as a whole (Load, ReplaceAll, ResetLocal).
extern Event<> Replaced;

// The current record; loads it first when none is loaded yet. The reference stays valid for the
// whole run: replacing the record assigns into the same object.
SaveData& Data();
bool IsLoaded();

// Main file, else the backup, else a new record; never the temporary file. What it finds decides
// where this run's saves go: a damaged main file is replaced without touching the good backup, and
// a file that could not be read (permissions, I/O errors) is never replaced: when that is the
// main file, this run saves to the backup; when both, nothing is saved. A file that is not a
// record (or is over MaxFileBytes) is first kept under PathKept(1); when that copy cannot be
// made, the file is left untouched as one that could not be read.
void Load();
// Stamps the time, trims the ledger and writes through a temporary file with a backup.
// False when nothing is loaded, or (with an error log line) when the write fails, has nowhere
// to go, or the record's text is over MaxFileBytes.
bool Save(const std::string& reason);
void ReplaceAll(SaveData next, const std::string& reason, bool write);
// A new record that keeps only the pending redeem receipts; written with reason "logout_reset".
void ResetLocal();
// Records a won campaign level (1..100); does not save.
void RecordWin(int level, int stars);

std::string ToJson();
std::string ToJson(const SaveData& data);
// A migrated record from file text, or nothing (with a warning) when the text is empty or not a
// record: not an object, nested deeper than MaxDepth, or a known key whose value is not of its
// field's type (null, a fraction, a wrong-typed list entry). A whole number past its field's
// range is clamped to it.
// Missing keys keep the new-record value; strings come back byte for byte, even when they are
// not UTF-8.
std::optional<SaveData> FromJson(std::string_view text);

bool IsTransactionGranted(const std::string& key);
void MarkTransactionGranted(const std::string& key);

// Repairs what a record may lack: list lengths (items 3, upgrades 4, at most 100 stars), negative
// counts, upgrade levels to 0..25, stars to 0..3 and the level to 1..101, options to the values the
// game offers; sets the version.
void Migrate(SaveData& data);
inline void Normalize(SaveData& data) { Migrate(data); }

// Forgets the record and every event handler.
void Stop();

}  // namespace SaveManager
}  // namespace lumo
