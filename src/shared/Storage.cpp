/*
 * Reads and writes whole files in the data folder, and replaces them so that the old text stays in
 * place until a final rename. The public functions call Fs(), whose Guarded wrapper asks Allow
 * whether a call may proceed and then passes it to the back end held by Active(). Errors travel
 * through errno: a failing helper leaves it set and Report turns it into text, so Report has to
 * run before a close or unlink can change it. Back end, folder, fault, counter and crash flag are
 * process-wide state.
 */
#include "shared/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "shared/StorageBackend.h"

namespace lumo::Storage {

namespace {

class Posix final : public Backend {
public:
    int Stat(const std::string& path, bool* isFolder) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return -1;
        if (isFolder) *isFolder = S_ISDIR(st.st_mode);
        return 0;
    }
    int MakeFolder(const std::string& path) override { return ::mkdir(path.c_str(), 0755); }
    int Open(const std::string& path, Mode mode) override {
        // POSIX refuses to open a folder for writing, so Folder mode opens it read-only, which is
        // enough for fsync; O_DIRECTORY makes the open fail on anything that is not a folder.
        const int flags = mode == Mode::Read    ? O_RDONLY
                          : mode == Mode::Write ? O_WRONLY | O_CREAT | O_TRUNC
                                                : O_RDONLY | O_DIRECTORY;
        return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    }
    ssize_t Read(int fd, char* buf, size_t n) override { return ::read(fd, buf, n); }
    ssize_t Write(int fd, const char* buf, size_t n) override { return ::write(fd, buf, n); }
    int Sync(int fd) override { return ::fsync(fd); }
    int Close(int fd) override { return ::close(fd); }
    int Rename(const std::string& from, const std::string& to) override { return ::rename(from.c_str(), to.c_str()); }
    int Link(const std::string& from, const std::string& to) override { return ::link(from.c_str(), to.c_str()); }
    int Unlink(const std::string& path) override { return ::unlink(path.c_str()); }
};

Backend*& Active() {
    static Backend* backend = &PosixBackend();
    return backend;
}

std::string& Folder() {
    static std::string folder;
    return folder;
}

Fault& CurrentFault() {
    static Fault fault;
    return fault;
}

int& OpCount() {
    static int count = 0;
    return count;
}

bool& Crashed() {
    static bool crashed = false;
    return crashed;
}

// Every call to the back end goes through here so that tests can fail or "crash" any one of
// them. Returns false with errno set when the call must not be performed.
bool Allow(bool mutating = false) {
    // Refused calls are counted too, so the number stays in step with the calls attempted. The
    // first call is number 1, so a failAt of 0 matches none of them.
    const int k = ++OpCount();
    if (Crashed()) {
        errno = ECANCELED;
        return false;
    }
    const Fault& f = CurrentFault();
    // Read-only is tested before failAt, so a mutating call gets EROFS even when its number is the
    // chosen one.
    if (mutating && f.readOnly) {
        errno = EROFS;
        return false;
    }
    if (f.failAt != k) return true;
    if (f.crash) {
        Crashed() = true;
        errno = ECANCELED;
    } else {
        errno = f.error;
    }
    return false;
}

// The back end in place, behind the fault seam.
class Guarded final : public Backend {
public:
    int Stat(const std::string& path, bool* isFolder) override {
        return Allow() ? Active()->Stat(path, isFolder) : -1;
    }
    int MakeFolder(const std::string& path) override { return Allow(true) ? Active()->MakeFolder(path) : -1; }
    int Open(const std::string& path, Mode mode) override {
        // Write mode can create or truncate a file, so it counts as mutating; Read and Folder
        // opens still work under readOnly.
        return Allow(mode == Mode::Write) ? Active()->Open(path, mode) : -1;
    }
    ssize_t Read(int fd, char* buf, size_t n) override { return Allow() ? Active()->Read(fd, buf, n) : -1; }
    ssize_t Write(int fd, const char* buf, size_t n) override {
        if (Allow(true)) return Active()->Write(fd, buf, n);
        // True just for the call that triggered the crash, since later ones have a higher count.
        // With n = 5, two bytes are handed to the back end before the call reports failure.
        if (Crashed() && OpCount() == CurrentFault().failAt && n > 1) {
            // Dying in the middle of a write leaves part of it on disk.
            [[maybe_unused]] const ssize_t w = Active()->Write(fd, buf, n / 2);
            errno = ECANCELED;
        }
        return -1;
    }
    int Sync(int fd) override { return Allow() ? Active()->Sync(fd) : -1; }
    // The descriptor is released even in a "crash": the kernel would do so for a dead process.
    int Close(int fd) override {
        const bool allowed = Allow();
        const int saved = errno;
        const int r = Active()->Close(fd);
        if (!allowed) {
            errno = saved;
            return -1;
        }
        return r;
    }
    int Rename(const std::string& from, const std::string& to) override {
        return Allow(true) ? Active()->Rename(from, to) : -1;
    }
    int Link(const std::string& from, const std::string& to) override {
        return Allow(true) ? Active()->Link(from, to) : -1;
    }
    int Unlink(const std::string& path) override { return Allow(true) ? Active()->Unlink(path) : -1; }
};

Backend& Fs() {
    static Guarded guarded;
    return guarded;
}

bool Report(std::string* error, const std::string& what, const std::string& path) {
    if (error) *error = what + " " + path + ": " + std::strerror(errno);
    return false;
}

// "a/b.txt" gives "a", "/x" gives "/" and a bare "x" gives ".". Both "." and "/" are their own
// parents, which ends the recursion in EnsureFolder.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool EnsureFolder(const std::string& folder, std::string* error) {
    bool isFolder = false;
    if (Fs().Stat(folder, &isFolder) == 0) {
        if (isFolder) return true;
        errno = ENOTDIR;
        return Report(error, "folder", folder);
    }
    if (errno != ENOENT) return Report(error, "stat", folder);
    const std::string parent = ParentOf(folder);
    if (parent != folder && !EnsureFolder(parent, error)) return false;
    // EEXIST is accepted because something else may have made the folder after the stat above.
    if (Fs().MakeFolder(folder) != 0 && errno != EEXIST) return Report(error, "mkdir", folder);
    return true;
}

bool WriteFully(int fd, std::string_view text) {
    size_t done = 0;
    // A write may take fewer bytes than asked, so the loop goes on from done: if 6 of 10 bytes
    // were taken, the next call offers the last 4. Empty text makes no call and succeeds.
    while (done < text.size()) {
        const ssize_t w = Fs().Write(fd, text.data() + done, text.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A zero result sets no errno and could repeat for ever, so it is turned into EIO.
        if (w == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

// A rename changes the folder's entries, not the file's data, so the folder itself has to be
// flushed for the new names to survive a power loss.
bool SyncFolder(const std::string& folder, std::string* error) {
    const int fd = Fs().Open(folder, Backend::Mode::Folder);
    if (fd < 0) return Report(error, "open", folder);
    if (Fs().Sync(fd) != 0) {
        Report(error, "fsync", folder);
        Fs().Close(fd);
        return false;
    }
    if (Fs().Close(fd) != 0) return Report(error, "close", folder);
    return true;
}

bool WriteTemp(const std::string& tempPath, std::string_view text, std::string* error) {
    if (WriteAll(tempPath, text, error)) return true;
    Fs().Unlink(tempPath);
    return false;
}

// Errors that mean a link cannot be made here though a copy may still work; EMLINK is a file that
// has reached its limit of links.
bool NoHardLinks(int err) { return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK; }

// A complete second file with mainPath's text, made without moving mainPath.
bool SecondName(const std::string& mainPath, const std::string& path, std::string* error) {
    // link fails with EEXIST on a taken name, so a leftover from an interrupted run is removed
    // first.
    if (Fs().Unlink(path) != 0 && errno != ENOENT) return Report(error, "unlink", path);
    if (Fs().Link(mainPath, path) == 0) return true;
    if (!NoHardLinks(errno)) return Report(error, "link " + mainPath + " ->", path);
    const auto text = ReadAll(mainPath, error);
    if (!text) return false;
    return WriteTemp(path, *text, error);
}

}  // namespace

Backend& PosixBackend() {
    static Posix posix;
    return posix;
}

void SetBackend(Backend* backend) { Active() = backend ? backend : &PosixBackend(); }

void SetDataFolder(std::string folder) { Folder() = std::move(folder); }

std::string DataFolder() {
    const char* env = std::getenv("LUMO_DATA_DIR");
    if (env && *env) return env;
    return Folder().empty() ? std::string(".") : Folder();
}

std::string PathIn(std::string_view fileName) {
    std::string folder = DataFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + std::string(fileName);
}

Presence Probe(const std::string& path, std::string* error) {
    if (Fs().Stat(path, nullptr) == 0) return Presence::Present;
    if (errno == ENOENT) return Presence::Missing;
    Report(error, "stat", path);
    return Presence::Unknown;
}

bool Exists(const std::string& path) { return Probe(path) == Presence::Present; }

std::optional<std::string> ReadAll(const std::string& path, std::string* error, size_t maxBytes) {
    const int fd = Fs().Open(path, Backend::Mode::Read);
    if (fd < 0) {
        Report(error, "open", path);
        return std::nullopt;
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t r = Fs().Read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            Report(error, "read", path);
            Fs().Close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        text.append(buf, static_cast<size_t>(r));
        // The check comes after a whole chunk, so the text can pass maxBytes by up to 16384 bytes;
        // a size above maxBytes is the caller's sign of a file that is too long.
        if (text.size() > maxBytes) break;
    }
    Fs().Close(fd);
    return text;
}

bool WriteAll(const std::string& path, std::string_view text, std::string* error) {
    if (!EnsureFolder(ParentOf(path), error)) return false;
    const int fd = Fs().Open(path, Backend::Mode::Write);
    if (fd < 0) return Report(error, "open", path);
    if (!WriteFully(fd, text)) {
        Report(error, "write", path);
        Fs().Close(fd);
        return false;
    }
    // The data has to be on disk before a caller renames this file into place; otherwise a power
    // loss could leave the final name on incomplete contents.
    if (Fs().Sync(fd) != 0) {
        Report(error, "fsync", path);
        Fs().Close(fd);
        return false;
    }
    if (Fs().Close(fd) != 0) return Report(error, "close", path);
    return true;
}

bool ReplaceWithBackup(const std::string& mainPath, const std::string& tempPath, const std::string& backupPath,
                       std::string_view text, std::string* error) {
    if (!WriteTemp(tempPath, text, error)) return false;
    switch (Probe(mainPath, error)) {
        // An undecided state is not taken for a missing file, since going on would replace
        // mainPath without a backup.
        case Presence::Unknown:
            return false;
        case Presence::Present: {
            // The old backup stays until the rename swaps in the finished second name, so a
            // failure while copying does not cost the previous backup.
            const std::string next = backupPath + ".tmp";
            if (!SecondName(mainPath, next, error)) return false;
            if (Fs().Rename(next, backupPath) != 0) return Report(error, "rename " + next + " ->", backupPath);
            break;
        }
        case Presence::Missing:
            break;
    }
    // After a hard link, backupPath and mainPath are two names of the same old file; this rename
    // points mainPath at the new file and leaves the backup on the old one.
    if (Fs().Rename(tempPath, mainPath) != 0) return Report(error, "rename " + tempPath + " ->", mainPath);
    return SyncFolder(ParentOf(mainPath), error);
}

bool Replace(const std::string& mainPath, const std::string& tempPath, std::string_view text, std::string* error) {
    if (!WriteTemp(tempPath, text, error)) return false;
    if (Fs().Rename(tempPath, mainPath) != 0) return Report(error, "rename " + tempPath + " ->", mainPath);
    return SyncFolder(ParentOf(mainPath), error);
}

bool KeepCopy(const std::string& path, const std::vector<std::string>& copies, std::string* error) {
    if (copies.empty()) return true;
    if (Fs().Unlink(copies.back()) != 0 && errno != ENOENT) return Report(error, "unlink", copies.back());
    // Working from the oldest end frees a name before it is needed: with {a, b, c}, c is removed,
    // b becomes c, a becomes b, and path's text then gets the name a. Gaps give ENOENT and are
    // skipped.
    for (size_t i = copies.size() - 1; i > 0; i--)
        if (Fs().Rename(copies[i - 1], copies[i]) != 0 && errno != ENOENT)
            return Report(error, "rename " + copies[i - 1] + " ->", copies[i]);
    if (!SecondName(path, copies[0], error)) return false;
    return SyncFolder(ParentOf(path), error);
}

void SetFaultForTests(Fault fault) {
    CurrentFault() = fault;
    OpCount() = 0;
    Crashed() = false;
}

int OpCountForTests() { return OpCount(); }

void ResetForTests() {
    SetFaultForTests({});
    Folder().clear();
    SetBackend(nullptr);
}

}  // namespace lumo::Storage
