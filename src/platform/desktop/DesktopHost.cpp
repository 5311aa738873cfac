#include "platform/desktop/DesktopHost.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/GameEventListener.h"
#include "platform/GameSnapshotProvider.h"
#include "platform/desktop/DesktopSettings.h"
#include "platform/desktop/GiftCodeServer.h"
#include "platform/desktop/HostFiles.h"
#include "platform/desktop/HostWorker.h"
#include "shared/Log.h"
#include "shared/Random.h"
#include "shared/Storage.h"

namespace lumo::DesktopSdk {

using TarvoSDK::GameEventListener;
using TarvoSDK::GameSnapshotProvider;

// Carries no data: Register installs one as the current activity, and initialize merely checks
// that its first argument is an InteropObject.
class DesktopActivity : public InteropObject {};

// The host's state, shared with its threads' tasks so that it outlives the bridge object.
class HostCore : public std::enable_shared_from_this<HostCore> {
public:
    // Not owned. The bridge owns the workers and then the retired list does, so a task that holds
    // the core never owns the thread it runs on and cannot end up joining itself.
    HostWorker* events = nullptr;
    HostWorker* cloud = nullptr;

    std::mutex lock;
    bool stopped = false;
    bool initialized = false;
    DesktopSettings settings;
    std::string folder;
    std::shared_ptr<GameEventListener> listener;
    std::shared_ptr<GameSnapshotProvider> provider;
    std::unique_ptr<GiftCodeServer> server;
    std::unique_ptr<Random> random;
    int accountIndex = 0;
    bool signedIn = false;
    bool cloudDirty = false;
    bool uploadQueued = false;
    uint64_t session = 0;  // one per sign-in: a snapshot belongs to the session it was asked in
    bool uploading = false;  // a snapshot has been asked for and is not stored yet
    bool unsyncedMarked = false;  // the current account's mark, as last written

    // Raises an event on the calling (host) thread, unless the host was stopped.
    void Emit(const std::string& event, const nlohmann::json& payload) {
        // The listener is copied under the lock and called after its release. A listener may
        // therefore call back into the host, and attachListener can replace it meanwhile without
        // destroying the one in use.
        std::shared_ptr<GameEventListener> l;
        {
            std::lock_guard<std::mutex> g(lock);
            if (stopped) return;
            l = listener;
        }
        if (l) l->onGameEvent(event, payload.dump());
    }

    // Under lock.
    const Account& AccountUnderLock() const { return settings.accounts[static_cast<size_t>(accountIndex) % settings.accounts.size()]; }

    // Returns a copy, so the caller can go on using it after the lock is released.
    Account CurrentAccount() {
        std::lock_guard<std::mutex> g(lock);
        return AccountUnderLock();
    }

    std::string SessionFile() const { return folder + "/session.json"; }
    std::string CloudFile(const std::string& user) const { return folder + "/cloud/" + HostFiles::SafeName(user) + ".json"; }
    // The snapshot at the last successful sync or upload. Sync compares it with the device's
    // present snapshot to tell whether the device has changed since.
    std::string BaseFile(const std::string& user) const { return folder + "/cloud/" + HostFiles::SafeName(user) + ".base"; }
    // "1" while the device holds changes the cloud has not received: it outlives a quit before
    // the upload, so the next sync keeps the device's record instead of the older cloud copy.
    std::string UnsyncedFile(const std::string& user) const {
        return folder + "/cloud/" + HostFiles::SafeName(user) + ".unsynced";
    }

    // Under lock.
    void MarkUnsynced(bool on) {
        // The remembered value saves a disk write for each further change. It moves only when the
        // write succeeds, so a failed write is tried again at the next call.
        if (unsyncedMarked == on) return;
        if (HostFiles::Write(UnsyncedFile(AccountUnderLock().userId), on ? "1" : "0")) unsyncedMarked = on;
    }

    // Under lock: the mark goes only when no newer change is waiting.
    void ClearUnsyncedUnlessDirty() {
        if (!cloudDirty) MarkUnsynced(false);
    }

    // Callers hold the lock, because both fields must come from the same moment.
    void StoreSession() {
        HostFiles::Write(SessionFile(), nlohmann::json{{"accountIndex", accountIndex}, {"signedIn", signedIn}}.dump());
    }

    // Called under lock, once the folder is set. A missing file or text that is no JSON object
    // leaves the index as it was. Only the index is taken back; signedIn is set by Bootstrap.
    void LoadSession() {
        const auto text = HostFiles::Read(SessionFile());
        if (!text) return;
        const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_object()) accountIndex = j.value("accountIndex", 0);
    }

    // Under lock.
    bool Draw(double rate) { return rate > 0 && random->NextDouble() < rate; }

    std::shared_ptr<GameSnapshotProvider> Provider() {
        std::lock_guard<std::mutex> g(lock);
        return provider;
    }

    // The snapshot is built on the game's main thread, which may sign out meanwhile and start
    // the next account's record: what comes back is stored only if the session it was asked for
    // is still the signed-in one.
    void Upload() {
        std::string user;
        uint64_t asked = 0;
        {
            std::lock_guard<std::mutex> g(lock);
            uploadQueued = false;
            if (!cloudDirty || !signedIn) return;
            cloudDirty = false;
            uploading = true;
            user = AccountUnderLock().userId;
            asked = session;
        }
        struct Done {
            HostCore& c;
            ~Done() {
                std::lock_guard<std::mutex> g(c.lock);
                c.uploading = false;
            }
        } done{*this};
        const auto p = Provider();
        if (!p) return;
        try {
            const std::string snapshot = p->buildSnapshot();
            std::lock_guard<std::mutex> g(lock);
            if (stopped || !signedIn || session != asked) {
                Log::Warning("[TarvoSDK] desktop cloud upload dropped: " + user + " signed out while it was built");
                return;
            }
            if (HostFiles::Write(CloudFile(user), snapshot) && HostFiles::Write(BaseFile(user), snapshot))
                ClearUnsyncedUnlessDirty();
        } catch (const std::exception& e) {
            Log::Warning(std::string("[TarvoSDK] desktop cloud upload failed: ") + e.what());
            std::lock_guard<std::mutex> g(lock);
            if (session == asked) cloudDirty = true;
        }
    }

    // On the main thread, at sign-out: the changes the cloud has not received go up first, since
    // the game clears the account's local record next.
    void UploadBeforeSignOut(const std::string& user) {
        const auto p = Provider();
        if (!p) return;
        try {
            const std::string snapshot = p->buildSnapshot();
            HostFiles::Write(CloudFile(user), snapshot);
            HostFiles::Write(BaseFile(user), snapshot);
        } catch (const std::exception& e) {
            Log::Warning(std::string("[TarvoSDK] desktop cloud upload at sign-out failed: ") + e.what());
        }
    }

    void QueueUpload(int delayMs) {
        {
            std::lock_guard<std::mutex> g(lock);
            cloudDirty = true;
            if (signedIn) MarkUnsynced(true);
            // Delayed requests share one task: with a 1500 ms delay, changes at 0, 500 and 1000 ms
            // give one upload at about 1500 ms. A request with no delay always posts, and the
            // older task then returns early if nothing is dirty.
            if (uploadQueued && delayMs > 0) return;
            uploadQueued = true;
        }
        cloud->Post(delayMs, [self = shared_from_this()] { self->Upload(); });
    }

    // The cloud copy as the game migrates it, or nothing when there is none or the game cannot
    // use it (empty, damaged, another version): then the device's record is all there is, and it
    // goes up in its place, so that signing out does not leave the account with nothing.
    std::optional<std::string> UsableCloudCopy(GameSnapshotProvider& p, const std::string& user,
                                               const std::optional<std::string>& remote) {
        if (!remote) return std::nullopt;
        try {
            return p.migrateSnapshot(*remote);
        } catch (const InteropError& e) {
            // Only the game's own refusal says the copy is unusable; a paused loop says nothing.
            const std::string why = e.what();
            if (why.find("dispatch failed") == std::string::npos && why.find("empty snapshot") == std::string::npos)
                throw;
            Log::Warning("[TarvoSDK] desktop cloud copy of " + user + " is unusable (" + e.what() +
                         "); the device's record replaces it");
            return std::nullopt;
        }
    }

    // Chooses between the local and the cloud snapshot, as a host does at sign-in: the cloud
    // wins when the device has not changed since the last sync or holds nothing of value.
    void Sync(const std::string& user) {
        const auto p = Provider();
        if (!p) return;
        Emit("CloudSyncStateChanged", {{"state", "SYNCING"}});
        const auto mark = HostFiles::Read(UnsyncedFile(user));
        const bool unsynced = mark && *mark == "1";
        {
            std::lock_guard<std::mutex> g(lock);
            unsyncedMarked = unsynced;
        }
        try {
            const std::string local = p->buildSnapshot();
            const auto remote = HostFiles::Read(CloudFile(user));
            std::string state = "SYNCED";
            const std::optional<std::string> migrated = UsableCloudCopy(*p, user, remote);
            if (!migrated) {
                state = "UPLOADED";
            } else if (*migrated != local) {
                const auto base = HostFiles::Read(BaseFile(user));
                const bool localUnchanged = base && *base == local;
                const bool localHas = p->hasPersistableData(local);
                const bool cloudHas = p->hasPersistableData(*migrated);
                // A device whose record holds no progress keeps it only for a change the cloud
                // has not received and when the cloud holds no progress either; a cloud copy
                // without progress never replaces a record with some.
                const bool localWins = localHas || (unsynced && !cloudHas);
                if ((localUnchanged || !localWins) && !(localHas && !cloudHas)) {
                    if (p->tryApplySnapshot(local, *migrated)) {
                        HostFiles::Write(BaseFile(user), p->buildSnapshot());
                        state = "APPLIED";
                    } else {
                        state = "LOCAL_CHANGED";
                    }
                } else {
                    state = "UPLOADED";
                }
            }
            if (state == "UPLOADED") {
                HostFiles::Write(CloudFile(user), local);
                HostFiles::Write(BaseFile(user), local);
            }
            if (state != "LOCAL_CHANGED") {
                std::lock_guard<std::mutex> g(lock);
                ClearUnsyncedUnlessDirty();
            }
            Emit("CloudSyncStateChanged", {{"state", state}});
        } catch (const std::exception& e) {
            Log::Warning(std::string("[TarvoSDK] desktop cloud sync failed: ") + e.what());
            Emit("CloudSyncStateChanged", {{"state", "FAILED"}});
        }
    }

    void Bootstrap() {
        Emit("BootstrapProgress", {{"step", "SIGN_IN"}});
        Account account;
        {
            std::lock_guard<std::mutex> g(lock);
            if (stopped) return;
            signedIn = true;
            ++session;
            account = AccountUnderLock();
            StoreSession();
        }
        Emit("LoginStateChanged", {{"state", "SIGNED_IN"}});
        // The cloud thread syncs, then reports ready, so that ready follows the sync.
        cloud->Post(0, [self = shared_from_this(), account] {
            self->Sync(account.userId);
            self->Emit("BootstrapReady", {{"userId", account.userId}, {"displayName", account.displayName}});
        });
    }

    void Redeem(const std::string& code, const std::string& requestId) {
        bool networkError = false, lost = false, duplicate = false;
        int latency = 0;
        std::string key;
        {
            std::lock_guard<std::mutex> g(lock);
            networkError = Draw(settings.redeemNetworkErrorRate);
            lost = Draw(settings.redeemLostRate);
            duplicate = Draw(settings.redeemDuplicateRate);
            latency = random->Next(settings.redeemLatencyMinMs, settings.redeemLatencyMaxMs + 1);
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(random->Next()));
            key = hex;
        }
        Emit("RedeemStateChanged", {{"state", "REQUESTING"}});
        events->Post(latency, [self = shared_from_this(), code, requestId, key, networkError, lost, duplicate, latency] {
            self->Answer(code, requestId, key, networkError, lost, duplicate, latency);
        });
    }

    void Answer(const std::string& code, const std::string& requestId, const std::string& key, bool networkError,
                bool lost, bool duplicate, int latency) {
        {
            GiftCodeServer::Answer a;
            {
                std::lock_guard<std::mutex> g(lock);
                if (stopped) return;
                if (networkError) {
                    a.errorCode = random->Next(2) == 0 ? "AUTH_NETWORK" : "NETWORK_ERROR";
                    a.message = "connection reset";
                } else if (!signedIn) {
                    a.errorCode = "AUTH_REQUIRED";
                    a.message = "not signed in";
                } else {
                    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch()).count();
                    const Account acc = AccountUnderLock();
                    a = server->Redeem(acc.userId, code, now, key);
                }
            }
            Emit("RedeemStateChanged", {{"state", "IDLE"}});
            if (lost) return;
            nlohmann::json payload = {{"ok", a.ok}, {"transactionKey", a.transactionKey},
                                      {"rewardJson", a.rewardJson}, {"errorCode", a.errorCode},
                                      {"message", a.message}, {"code", code}, {"requestId", requestId}};
            if (a.alreadyRedeemed) payload["alreadyRedeemed"] = true;
            Emit("RedeemResult", payload);
            if (duplicate) events->Post(latency, [self = shared_from_this(), payload] { self->Emit("RedeemResult", payload); });
        }
    }
};

namespace {

// Guards Retired. Both are function statics, so they are built on first use, whatever the
// initialisation order of other files.
std::mutex& RetiredLock() {
    static std::mutex m;
    return m;
}
std::vector<std::unique_ptr<HostWorker>>& Retired() {
    static std::vector<std::unique_ptr<HostWorker>> r;
    return r;
}

std::string Arg(const std::vector<InteropValue>& args, size_t i, const std::string& method) {
    if (i >= args.size()) throw InteropError(method + ": missing argument " + std::to_string(i));
    return Interop::AsString(args[i], method);
}

// A missing argument, a value that is no reference, a null reference and an object of another type
// all end in the same error, so callers get a non-null pointer.
template <typename T>
std::shared_ptr<T> ObjectArg(const std::vector<InteropValue>& args, size_t i, const std::string& method) {
    const InteropRef* ref = i < args.size() ? std::get_if<InteropRef>(&args[i]) : nullptr;
    auto object = ref ? std::dynamic_pointer_cast<T>(*ref) : nullptr;
    if (!object) throw InteropError(method + ": argument " + std::to_string(i) + " has the wrong type");
    return object;
}

}  // namespace

// The workers start before the core knows them, which is fine because no task can be posted until
// the constructor returns.
DesktopHost::DesktopHost()
    : core(std::make_shared<HostCore>()),
      events(std::make_unique<HostWorker>("tvsdk-events")),
      cloud(std::make_unique<HostWorker>("tvsdk-cloud")) {
    core->events = events.get();
    core->cloud = cloud.get();
}

DesktopHost::~DesktopHost() {
    {
        // Set before the workers are told to stop: a task that is still running then finds Emit
        // silent.
        std::lock_guard<std::mutex> g(core->lock);
        core->stopped = true;
    }
    // The threads may be inside a call into the game that waits for this (main) thread, so they
    // are joined later instead of here.
    events->RequestStop();
    cloud->RequestStop();
    std::lock_guard<std::mutex> g(RetiredLock());
    // Both go in under one lock, so JoinRetired takes a host's workers as a pair.
    Retired().push_back(std::move(events));
    Retired().push_back(std::move(cloud));
}

void DesktopHost::Register(const std::string& className) {
    Interop::RegisterClass(className, [] { return std::make_shared<DesktopHost>(); });
    Interop::SetCurrentActivity(std::make_shared<DesktopActivity>());
}

void DesktopHost::JoinRetired() {
    std::vector<std::unique_ptr<HostWorker>> workers;
    {
        std::lock_guard<std::mutex> g(RetiredLock());
        // The lock is held just for the swap, so a host destroyed during a long join can still
        // retire its workers.
        workers.swap(Retired());
    }
    // All are stopped before the vector destroys any of them, because a running events task may
    // still post to the cloud worker.
    for (auto& w : workers) w->Stop();
}

// Each count is taken under its own worker's lock, so the sum is a momentary figure.
int DesktopHost::PendingWork() const { return events->Pending() + cloud->Pending(); }

InteropValue DesktopHost::Call(const std::string& method, const std::vector<InteropValue>& args) {
    HostCore& c = *core;
    if (method == "attachListener") {
        auto l = ObjectArg<GameEventListener>(args, 0, method);
        std::lock_guard<std::mutex> g(c.lock);
        c.listener = std::move(l);
        return {};
    }
    if (method == "initialize") {
        ObjectArg<InteropObject>(args, 0, method);
        DesktopSettings s;
        try {
            s = DesktopSettings::Parse(Arg(args, 1, method));
        } catch (const std::exception& e) {
            throw InteropError(std::string("initialize: ") + e.what());
        }
        {
            std::lock_guard<std::mutex> g(c.lock);
            c.folder = Storage::PathIn(s.folder);
            c.server = std::make_unique<GiftCodeServer>(s.codes, c.folder + "/redeem_state.json");
            c.random = std::make_unique<Random>(s.seed);
            c.settings = std::move(s);
            c.LoadSession();
            c.initialized = true;
        }
        events->Post(0, [self = core] { self->Emit("OnInitResult", {{"ok", true}, {"errorCode", ""}}); });
        return {};
    }
    std::unique_lock<std::mutex> g(c.lock);
    if (!c.initialized) throw InteropError(method + ": the host is not initialised");
    if (method == "installBuiltinUi") return c.settings.builtinUi;
    if (method == "bootstrap") {
        const int delay = c.settings.bootstrapDelayMs;
        g.unlock();
        events->Post(delay, [self = core] { self->Bootstrap(); });
        return {};
    }
    if (method == "isSignedIn") return c.signedIn;
    if (method == "signOut") {
        if (!c.signedIn || c.Draw(c.settings.signOutFailRate)) return false;
        if (c.cloudDirty || c.uploading) {
            const std::string user = c.AccountUnderLock().userId;
            g.unlock();
            c.UploadBeforeSignOut(user);
            g.lock();
        }
        c.signedIn = false;
        ++c.session;
        c.cloudDirty = false;
        c.MarkUnsynced(false);  // the signed-out account's local record leaves the device
        c.accountIndex = (c.accountIndex + 1) % static_cast<int>(c.settings.accounts.size());
        c.StoreSession();
        g.unlock();
        events->Post(0, [self = core] { self->Emit("LoginStateChanged", {{"state", "SIGNED_OUT"}}); });
        return true;
    }
    if (method == "restartApplication") return false;
    if (method == "setSnapshotProvider") {
        c.provider = ObjectArg<GameSnapshotProvider>(args, 0, method);
        return {};
    }
    if (method == "markCloudDirty" || method == "saveCloudNow") {
        Arg(args, 0, method);
        const int delay = method == "saveCloudNow" ? 0 : c.settings.cloudUploadDelayMs;
        g.unlock();
        c.QueueUpload(delay);
        return {};
    }
    if (method == "redeemCode") {
        const std::string code = Arg(args, 0, method);
        // A game that sends no request id gets answers without one.
        const std::string requestId = args.size() > 1 ? Arg(args, 1, method) : std::string();
        g.unlock();
        c.Redeem(code, requestId);
        return {};
    }
    if (method == "onHostPause" || method == "onHostStop") {
        // A real host saves on the way into the background; its calls into the game then wait
        // for a frame loop that no longer runs.
        const bool dirty = c.cloudDirty;
        g.unlock();
        if (dirty && method == "onHostPause") c.QueueUpload(0);
        return {};
    }
    if (method == "onHostResume" || method == "onHostDestroy") return {};
    throw InteropError("no method " + method + " on the desktop host");
}

}  // namespace lumo::DesktopSdk
