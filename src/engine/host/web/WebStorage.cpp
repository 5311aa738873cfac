#include "engine/host/web/WebStorage.h"

#include <emscripten.h>

#include "shared/Log.h"
#include "shared/StorageBackend.h"

namespace lumo::WebStorage {
namespace {

// The page can watch Module.lumoSave (ready, syncing, synced, failed, persist) to know when a
// save is on the disk, as the browser test does before it reloads.
EM_JS(void, JsMount, (const char* folder), {
    var dir = UTF8ToString(folder);
    var s = Module.lumoSave = {ready: false, usable: false, queued: false, syncing: false, again: false, synced: 0, failed: 0};
    try {
        FS.mkdirTree(dir);
        FS.mount(IDBFS, {}, dir);
    } catch (e) {
        console.warn('[Save] cannot mount the browser storage: ' + e);
        s.ready = true;
        return;
    }
    FS.syncfs(true, function(err) {
        if (err) console.warn('[Save] cannot read the browser storage (' + err + '); progress is not kept this time');
        s.usable = !err;
        s.ready = true;
    });
});

EM_JS(int, JsReady, (), { return Module.lumoSave && Module.lumoSave.ready ? 1 : 0; });
EM_JS(int, JsSynced, (), { return Module.lumoSave ? Module.lumoSave.synced : 0; });

// The sync starts in a microtask: after the C++ call that asked for it has returned (a replace
// is several calls long, and the folder is read as the sync starts), before anything else runs.
EM_JS(void, JsSync, (), {
    var s = Module.lumoSave;
    if (!s || !s.usable || s.queued) return;
    // Once something is saved, the browser is asked not to evict it under storage pressure. It
    // may say no (or ask the player); either way the game goes on without a word.
    var persist = function() {
        var storage = navigator.storage;
        if (!storage || !storage.persist) return;
        s.persist = 'asking';
        storage.persisted().then(function(kept) { return kept || storage.persist(); })
            .then(function(kept) { s.persist = kept ? 'granted' : 'refused'; }, function() { s.persist = 'refused'; });
    };
    s.queued = true;
    Promise.resolve().then(function() {
        s.queued = false;
        if (s.syncing) {
            s.again = true;
            return;
        }
        s.syncing = true;
        var done = function(err) {
            if (err) {
                s.failed++;
                console.warn('[Save] the browser storage refused a sync: ' + err);
            } else {
                s.synced++;
                if (s.synced === 1) persist();
            }
            if (s.again) {
                s.again = false;
                FS.syncfs(false, done);
                return;
            }
            s.syncing = false;
        };
        FS.syncfs(false, done);
    });
});

// POSIX calls land on emscripten's file system; every fsync (of a written file, and of the folder
// as the last step of a replace) is a moment to persist.
class IdbfsBackend : public Storage::Backend {
public:
    int Stat(const std::string& path, bool* isFolder) override { return Posix().Stat(path, isFolder); }
    int MakeFolder(const std::string& path) override { return Posix().MakeFolder(path); }
    int Open(const std::string& path, Mode mode) override {
        const int fd = Posix().Open(path, mode);
        return fd;
    }
    ssize_t Read(int fd, char* buf, size_t n) override { return Posix().Read(fd, buf, n); }
    ssize_t Write(int fd, const char* buf, size_t n) override { return Posix().Write(fd, buf, n); }
    int Sync(int fd) override {
        const int rc = Posix().Sync(fd);
        if (rc == 0) RequestSync();
        return rc;
    }
    int Close(int fd) override { return Posix().Close(fd); }
    int Rename(const std::string& from, const std::string& to) override { return Posix().Rename(from, to); }
    int Link(const std::string& from, const std::string& to) override { return Posix().Link(from, to); }
    int Unlink(const std::string& path) override { return Posix().Unlink(path); }

private:
    static Storage::Backend& Posix() { return Storage::PosixBackend(); }
};

}  // namespace

void Mount(const std::string& folder) {
    static IdbfsBackend backend;
    JsMount(folder.c_str());
    Storage::SetBackend(&backend);
}

bool Ready() { return JsReady() != 0; }
void RequestSync() { JsSync(); }
int CompletedSyncs() { return JsSynced(); }

}  // namespace lumo::WebStorage
