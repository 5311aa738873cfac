#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace lumo::Storage {

// The file system that Storage stands on. POSIX files today; a browser build puts its own file
// system (IndexedDB behind emscripten's FS) here, where syncing the data folder's handle is the
// moment to persist it. Every call mirrors its POSIX namesake: on failure it returns -1 and sets
// errno. Storage adds no locking: everything runs on the main thread.
class Backend {
public:
    enum class Mode { Read, Write, Folder };  // Write creates or truncates; Folder opens a folder to sync it

    virtual ~Backend() = default;
    virtual int Stat(const std::string& path, bool* isFolder) = 0;
    virtual int MakeFolder(const std::string& path) = 0;
    virtual int Open(const std::string& path, Mode mode) = 0;
    virtual ssize_t Read(int fd, char* buf, size_t n) = 0;
    virtual ssize_t Write(int fd, const char* buf, size_t n) = 0;
    virtual int Sync(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    // A second name for an existing file. A file system without hard links fails with EPERM,
    // ENOTSUP or ENOSYS, and Storage copies instead.
    virtual int Link(const std::string& from, const std::string& to) = 0;
    virtual int Unlink(const std::string& path) = 0;
};

// The POSIX file system; lives for the whole run.
Backend& PosixBackend();

// Puts a back end behind Storage (not owned; nullptr restores POSIX). Storage::Fault applies to
// whichever back end is in place.
void SetBackend(Backend* backend);

}  // namespace lumo::Storage
