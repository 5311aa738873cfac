#pragma once
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// The persistent data folder and whole-file access to it, on the back end of StorageBackend.h
// (POSIX files unless told otherwise).
//
// Failures are never thrown: each function reports false or nothing and, when asked, a one-line
// reason ("rename a -> b: No space left on device") for the caller's log line.
namespace Storage {

// Set once by the application at start. The environment variable LUMO_DATA_DIR, when set and
// not empty, takes precedence, so tests and tools can point the game anywhere. With neither, the
// current directory.
void SetDataFolder(std::string folder);
std::string DataFolder();
std::string PathIn(std::string_view fileName);

// Missing only when the file system says that nothing is at path; Unknown when it cannot tell
// (error says why), which a caller must not take for a missing file.
enum class Presence { Missing, Present, Unknown };
Presence Probe(const std::string& path, std::string* error = nullptr);
bool Exists(const std::string& path);

// With maxBytes, stops after maxBytes + 1 bytes: a longer file is told by the text's size
// without holding all of it.
std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr,
                                   size_t maxBytes = static_cast<size_t>(-1));

// Creates the file's folder when missing, writes the text completely and flushes it to the disk.
bool WriteAll(const std::string& path, std::string_view text, std::string* error = nullptr);

// Crash-safe replace of mainPath by text:
//   write tempPath completely and fsync it; if mainPath exists, give it a second name
//   (backupPath + ".tmp", a hard link, or a copy where the file system has no links) and rename
//   that over backupPath; rename tempPath over mainPath; fsync the folder.
// Each step is atomic and mainPath is never moved away, so once it exists a complete mainPath
// is in place at every instant: the old text until the last rename, the new one after it. On
// failure mainPath still holds the previous text.
bool ReplaceWithBackup(const std::string& mainPath, const std::string& tempPath, const std::string& backupPath,
                       std::string_view text, std::string* error = nullptr);

// The same without a backup: tempPath is renamed straight over mainPath. For when the file that
// would become the backup must be left alone (a damaged main file must not push out a good backup).
bool Replace(const std::string& mainPath, const std::string& tempPath, std::string_view text,
             std::string* error = nullptr);

// Keeps path's current text under copies[0] without moving path, after moving each older copy
// one name on (copies.back() is dropped): the last copies.size() texts kept stay, newest first.
bool KeepCopy(const std::string& path, const std::vector<std::string>& copies, std::string* error = nullptr);

// Test seam over every file-system call made by this module (the calls of Backend: stat, mkdir,
// open, read, write, fsync, close, rename, link, unlink), numbered from 1 since the last
// SetFaultForTests, whichever back end is in place.
// failAt = k makes the k-th call fail with errno `error` (EIO, ENOSPC, EROFS, ...). With crash,
// the k-th call and every later one are not performed at all, as if the process had died just
// before it (a crashed write first writes half its bytes); file descriptors are still closed.
// readOnly makes every call that would change the disk fail with EROFS, as on a read-only mount.
struct Fault {
    int failAt = 0;  // 0: no fault
    int error = EIO;
    bool crash = false;
    bool readOnly = false;
};
void SetFaultForTests(Fault fault);
int OpCountForTests();
// Clears the fault, the counter and the folder set by SetDataFolder, and restores POSIX.
void ResetForTests();

}  // namespace Storage
}  // namespace lumo
