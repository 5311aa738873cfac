#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "progress/SaveData.h"

namespace lumo::TarvoSDK {

// The game's side of the cloud save: tells the host when local progress changed, and turns the
// save record into a versioned snapshot text and back. Snapshot texts that are malformed, of
// another version, unreadable, over SaveManager::MaxFileBytes or with an empty save object throw
// FormatError (progress/MiniJson.h) and change nothing; the snapshot proxy hands that error to
// the host. ApplySnapshot logs every refusal, and also refuses a snapshot without progress over a
// local record with some. Progress counts the signed-in account's receipts only. Main thread only.
namespace CloudSave {

inline constexpr int SchemaVersion = 1;
// Save reasons that ask the host to upload at once instead of marking the cloud dirty.
inline constexpr const char* ImmediateReasons[] = {"redeem"};

struct Envelope {
    int schemaVersion = 0;
    SaveData save;
};

// Subscribes to SaveManager::Saved exactly once.
void Install();
void OnSaved(const std::string& reason);
void Request(const std::string& reason, bool immediate);
void FlushPending();
void Reset();

// Only while an account is signed in or signing in; otherwise a FormatError (logged): after a
// sign-out the record is the next start's, and must never reach the old account's cloud.
std::string BuildSnapshot();
std::string MigrateSnapshot(const std::string& json);
bool HasPersistableData(const std::string& json);
void ApplySnapshot(const std::string& json);
std::string Wrap(std::string_view saveJson);

// The reason remembered while the SDK starts, and whether a snapshot is being applied.
const std::optional<std::string>& PendingReason();
bool Applying();

// Unsubscribes from the save and forgets the pending upload and the account it was for.
void Stop();

}  // namespace CloudSave
}  // namespace lumo::TarvoSDK
