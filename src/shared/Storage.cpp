#include "shared/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace lumo::Storage {

namespace {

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

// Every file-system call goes through here so that tests can fail or "crash" any one of them.
// Returns false with errno set when the call must not be performed.
bool Allow(bool mutating = false) {
    const int k = ++OpCount();
    if (Crashed()) {
        errno = ECANCELED;
        return false;
    }
    const Fault& f = CurrentFault();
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

int SysStat(const char* path, struct stat* st) { return Allow() ? ::stat(path, st) : -1; }
int SysMkdir(const char* path) { return Allow(true) ? ::mkdir(path, 0755) : -1; }
int SysOpen(const char* path, int flags) {
    return Allow((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0) ? ::open(path, flags | O_CLOEXEC, 0644) : -1;
}
ssize_t SysRead(int fd, char* buf, size_t n) { return Allow() ? ::read(fd, buf, n) : -1; }
int SysFsync(int fd) { return Allow() ? ::fsync(fd) : -1; }
int SysRename(const char* from, const char* to) { return Allow(true) ? ::rename(from, to) : -1; }
int SysUnlink(const char* path) { return Allow(true) ? ::unlink(path) : -1; }

ssize_t SysWrite(int fd, const char* buf, size_t n) {
    if (Allow(true)) return ::write(fd, buf, n);
    if (Crashed() && OpCount() == CurrentFault().failAt && n > 1) {
        // Dying in the middle of a write leaves part of it on disk.
        [[maybe_unused]] const ssize_t w = ::write(fd, buf, n / 2);
        errno = ECANCELED;
    }
    return -1;
}

// The descriptor is released even in a "crash": the kernel would do so for a dead process.
int SysClose(int fd) {
    const bool allowed = Allow();
    const int saved = errno;
    const int r = ::close(fd);
    if (!allowed) {
        errno = saved;
        return -1;
    }
    return r;
}

bool Report(std::string* error, const std::string& what, const std::string& path) {
    if (error) *error = what + " " + path + ": " + std::strerror(errno);
    return false;
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool EnsureFolder(const std::string& folder, std::string* error) {
    struct stat st {};
    if (SysStat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return Report(error, "folder", folder);
    }
    if (errno != ENOENT) return Report(error, "stat", folder);
    const std::string parent = ParentOf(folder);
    if (parent != folder && !EnsureFolder(parent, error)) return false;
    if (SysMkdir(folder.c_str()) != 0 && errno != EEXIST) return Report(error, "mkdir", folder);
    return true;
}

bool WriteFully(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = SysWrite(fd, text.data() + done, text.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

bool SyncFolder(const std::string& folder, std::string* error) {
    const int fd = SysOpen(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return Report(error, "open", folder);
    if (SysFsync(fd) != 0) {
        Report(error, "fsync", folder);
        SysClose(fd);
        return false;
    }
    if (SysClose(fd) != 0) return Report(error, "close", folder);
    return true;
}

}  // namespace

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

bool Exists(const std::string& path) {
    struct stat st {};
    return SysStat(path.c_str(), &st) == 0;
}

std::optional<std::string> ReadAll(const std::string& path, std::string* error) {
    const int fd = SysOpen(path.c_str(), O_RDONLY);
    if (fd < 0) {
        Report(error, "open", path);
        return std::nullopt;
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t r = SysRead(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            Report(error, "read", path);
            SysClose(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        text.append(buf, static_cast<size_t>(r));
    }
    SysClose(fd);
    return text;
}

bool WriteAll(const std::string& path, std::string_view text, std::string* error) {
    if (!EnsureFolder(ParentOf(path), error)) return false;
    const int fd = SysOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return Report(error, "open", path);
    if (!WriteFully(fd, text)) {
        Report(error, "write", path);
        SysClose(fd);
        return false;
    }
    if (SysFsync(fd) != 0) {
        Report(error, "fsync", path);
        SysClose(fd);
        return false;
    }
    if (SysClose(fd) != 0) return Report(error, "close", path);
    return true;
}

bool ReplaceWithBackup(const std::string& mainPath, const std::string& tempPath, const std::string& backupPath,
                       std::string_view text, std::string* error) {
    if (!WriteAll(tempPath, text, error)) {
        SysUnlink(tempPath.c_str());
        return false;
    }
    struct stat st {};
    if (SysStat(mainPath.c_str(), &st) == 0) {
        if (SysRename(mainPath.c_str(), backupPath.c_str()) != 0)
            return Report(error, "rename " + mainPath + " ->", backupPath);
    } else if (errno != ENOENT) {
        return Report(error, "stat", mainPath);
    }
    if (SysRename(tempPath.c_str(), mainPath.c_str()) != 0) return Report(error, "rename " + tempPath + " ->", mainPath);
    return SyncFolder(ParentOf(mainPath), error);
}

bool Replace(const std::string& mainPath, const std::string& tempPath, std::string_view text, std::string* error) {
    if (!WriteAll(tempPath, text, error)) {
        SysUnlink(tempPath.c_str());
        return false;
    }
    if (SysRename(tempPath.c_str(), mainPath.c_str()) != 0) return Report(error, "rename " + tempPath + " ->", mainPath);
    return SyncFolder(ParentOf(mainPath), error);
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
}

}  // namespace lumo::Storage
