/*
 * Plays one redemption session in this process against the desktop host and checks the save each
 * time it is written. RunSession sets the folders, file backend and time-outs, adds its listeners,
 * then starts the SDK and pumps frames until each wait ends. A successful redeem answer supplies
 * the key that the next receipt save logs as promised, and also arms the file-step counter. Each
 * save leads to OnSaved, which compares the record with the host's issued keys. The logs are
 * written as the session goes, since a planned SIGKILL may end it at a receipt or file step.
 */
#include "SoakSession.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "SoakLedger.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "platform/AppRoot.h"
#include "platform/GiftCodeService.h"
#include "platform/SdkAccount.h"
#include "platform/SdkBootstrap.h"
#include "platform/SdkPayload.h"
#include "platform/SdkTiming.h"
#include "platform/TarvoSdkBridge.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/DesktopSettings.h"
#include "platform/desktop/GiftCodeServer.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"
#include "shared/Random.h"
#include "shared/Storage.h"
#include "shared/StorageBackend.h"

namespace lumo::soak {
namespace {

using namespace TarvoSDK;

// The application root without screens: packaged reads through the engine's asynchronous read.
class SoakRoot : public AppRoot {
public:
    bool boot = true;
    int toasts = 0;
    struct Pending {
        std::shared_ptr<TextRequest> request;
        std::function<void(const FileAnswer&)> done;
    };
    std::vector<Pending> reads;

    void ShowBoot() override { boot = true; }
    void ShowHome() override { boot = false; }
    bool IsBootScreenShowing() const override { return boot; }
    void ShowToast(const std::string&, const std::string&) override { ++toasts; }
    void HideAllToasts() override {}
    void CloseGiftCodePanel() override {}
    void MarkBackHandled() override {}
    // The callback never runs inside this call, even for a read that finishes at once: it waits
    // for a later Poll, so reads complete only while frames are pumped.
    void ReadPackagedFile(const std::string& path, int timeoutMs, std::function<void(const FileAnswer&)> done) override {
        reads.push_back({Resources::RequestText(path, timeoutMs), std::move(done)});
    }
    void Poll() {
        for (size_t i = 0; i < reads.size();) {
            if (!reads[i].request->Done()) {
                ++i;
                continue;
            }
            // Moved out and erased before the callback runs, because the callback may ask for
            // another file and grow the vector, which would invalidate a reference into it. The
            // index stays put, as the next entry slides into this place.
            Pending p = std::move(reads[i]);
            reads.erase(reads.begin() + static_cast<long>(i));
            p.done({p.request->Ok(), p.request->Text(), p.request->Error()});
        }
    }
};

// The POSIX file system, with a SIGKILL just before one chosen call once armed: a crash at
// exactly that step of a save.
class KillingFiles final : public Storage::Backend {
public:
    int killAt = 0;  // 0: never
    // Set at the first successful redeem answer and not cleared afterwards, so loading and sign-in
    // before that answer do not use up steps.
    bool armed = false;

    // The comma runs Step first, so the chosen call itself never happens. With killAt 3, two armed
    // calls complete and the process dies before the third reaches the file system.
    int Stat(const std::string& p, bool* d) override { return Step(), P().Stat(p, d); }
    int MakeFolder(const std::string& p) override { return Step(), P().MakeFolder(p); }
    int Open(const std::string& p, Mode m) override { return Step(), P().Open(p, m); }
    ssize_t Read(int fd, char* b, size_t n) override { return Step(), P().Read(fd, b, n); }
    ssize_t Write(int fd, const char* b, size_t n) override { return Step(), P().Write(fd, b, n); }
    int Sync(int fd) override { return Step(), P().Sync(fd); }
    int Close(int fd) override { return Step(), P().Close(fd); }
    int Rename(const std::string& a, const std::string& b) override { return Step(), P().Rename(a, b); }
    int Link(const std::string& a, const std::string& b) override { return Step(), P().Link(a, b); }
    int Unlink(const std::string& p) override { return Step(), P().Unlink(p); }

private:
    int steps = 0;
    static Backend& P() { return Storage::PosixBackend(); }
    void Step() {
        // The order of the tests matters: steps grows only when armed and when a kill is planned.
        if (armed && killAt > 0 && ++steps == killAt) kill(getpid(), SIGKILL);
    }
};

// The line must leave the stdio buffer before returning, because the caller may kill the process
// next and SIGKILL discards that buffer. A file that cannot be opened is skipped silently.
void Append(const std::string& path, const std::string& line) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    std::fputs((line + "\n").c_str(), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
}

struct Session {
    std::string dir;
    SoakRoot root;
    DesktopSdk::DesktopSettings settings;
    // Keys this process has already logged. A later session starts with an empty set, so
    // granted.log may hold the same key once per session.
    std::set<std::string> reported;
    int receipts = 0;
    int killAtReceipt = 0;

    // Joins the host's issued keys to the catalog by code. It is read again at each save, since
    // the host issues keys while the session runs. A key whose code is not in the catalog gets no
    // entry.
    std::map<std::string, std::string> KeyRewards() const {
        std::map<std::string, std::string> out;
        const auto issued = DesktopSdk::GiftCodeServer::ReadIssued(dir + "/" + settings.folder + "/redeem_state.json");
        for (const auto& [key, grant] : issued)
            for (const auto& c : settings.codes)
                if (c.code == grant.code) out[key] = c.rewardJson;
        return out;
    }

    // The key of the last successful answer: a receipt save commits the game to granting it.
    std::string answeredKey;

    void OnSaved(const std::string& reason) {
        if (reason == "redeem_receipt") {
            Append(dir + "/promised.log", answeredKey);
            // The promise is logged before the kill, so the key survives for the next session. The
            // count starts at 1 here, so a killAtReceipt of 0 never matches.
            if (++receipts == killAtReceipt) kill(getpid(), SIGKILL);
        }
        const SaveData& d = SaveManager::Data();
        for (const std::string& key : d.grantedTransactions)
            if (reported.insert(key).second) Append(dir + "/granted.log", key);
        const LedgerCheck check = CheckRecord(d, KeyRewards());
        if (check.doubled || check.lost)
            Append(dir + "/violations.log", "after save " + reason + ": double=" + std::to_string(check.doubled) +
                                                " lost=" + std::to_string(check.lost) + check.detail);
    }

    // Finished reads are delivered before the scene update, so it sees their results in the same
    // frame. The sleep keeps the waiting loops from spinning.
    void Frame() {
        root.Poll();
        Scene::Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    template <typename F>
    bool FramesUntil(F done, int maxMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Frame();
        }
        // Asked once more after the deadline, as the last frame may have met the condition.
        return done();
    }

    bool WaitReady() { return FramesUntil([] { return SdkAccount::IsReady(); }, 30000); }
    bool WaitIdle(int maxMs) { return FramesUntil([] { return !GiftCodeService::Busy(); }, maxMs); }

    // A player who retries: every code the host used up for this account whose grant its ledger
    // lacks is redeemed again (the host answers with the first grant's key).
    void RetryUnreceived() {
        // Needs a signed-in account: both the user id and the ledger belong to whoever is signed
        // in now. Codes are gathered in a set first, so two missing keys of one code lead to a
        // single redemption.
        const auto issued = DesktopSdk::GiftCodeServer::ReadIssued(dir + "/" + settings.folder + "/redeem_state.json");
        std::set<std::string> codes;
        for (const auto& [key, grant] : issued)
            if (grant.userId == SdkAccount::UserId() && !SaveManager::IsTransactionGranted(key)) codes.insert(grant.code);
        for (const std::string& code : codes) {
            WaitIdle(3000);
            if (GiftCodeService::Redeem(code)) WaitIdle(3000);
        }
    }
};

}  // namespace

const char* ModeName(Mode mode) {
    switch (mode) {
        case Mode::Mixed: return "mixed";
        case Mode::Doubled: return "doubled";
        case Mode::Switching: return "switching";
        case Mode::KillAtStep: return "kill-at-step";
        case Mode::HostileCloud: return "hostile-cloud";
    }
    return "?";
}

// Returns 2 if the configuration cannot be read, 3 if sign-in takes over 30 seconds and 4 if a
// recovery session is still busy at its end. A session that gets through does not return: it exits
// with status 0 at the bottom.
int RunSession(const SessionPlan& plan) {
    const std::string& dir = plan.dir;
    // The environment's folder would be shared by every run: their clouds and catalogs would mix.
    setenv("LUMO_DATA_DIR", dir.c_str(), 1);
    Storage::SetDataFolder(dir);
    Resources::SetRoot(dir + "/assets");
    // LUMO_SOAK_LOG=1 keeps the game's log on standard error, for a look at one failed run.
    if (!std::getenv("LUMO_SOAK_LOG")) Log::SetCapture([](LogLevel, const std::string&) {});
    Session s;
    s.dir = dir;
    s.killAtReceipt = plan.killAtReceipt;
    KillingFiles files;
    files.killAt = plan.mode == Mode::KillAtStep ? plan.killAtStep : 0;
    // Installed before the save is loaded, so that every later step of a grant goes through the
    // counter.
    Storage::SetBackend(&files);
    const auto config = Resources::ReadText(SdkBootstrap::ConfigFile);
    if (!config) return 2;
    s.settings = DesktopSdk::DesktopSettings::Parse(*config);
    // The runner sets a top latency that can exceed 60 ms, so in a played session some answers
    // arrive after the time-out. Recovery waits long enough to receive them.
    SdkTiming::Current().redeemTimeoutMs = plan.steps == 0 ? 3000 : 60;
    SdkTiming::Current().dispatchTimeoutMs = 2000;
    DesktopSdk::DesktopHost::Register(TarvoSdkBridge::BridgeClassName);
    SaveManager::Load();
    SaveManager::Saved.Add([&s](const std::string& reason) { s.OnSaved(reason); });
    SdkBootstrap::EventReceived.Add([&s, &files](const std::string& name, const std::string& payload) {
        if (name != "RedeemResult") return;
        const JsonMap m = SdkPayload::Parse(payload);
        if (!SdkPayload::Bool(m, "ok")) return;
        // Must be set before the receipt is saved, because OnSaved writes this key to
        // promised.log.
        s.answeredKey = SdkPayload::Str(m, "transactionKey");
        files.armed = true;  // from here on the grant's file steps are counted
    });
    SdkBootstrap::Install(s.root);
    SdkBootstrap::Begin();
    if (!s.WaitReady()) return 3;

    if (plan.steps == 0) {
        for (size_t i = 0; i < s.settings.accounts.size(); ++i) {
            if (plan.retry) s.RetryUnreceived();
            // The last account needs no sign-out: with two accounts there is one switch, and each
            // gets its turn to replay and retry.
            if (i + 1 == s.settings.accounts.size()) break;
            s.WaitIdle(3000);
            SdkBootstrap::LogOut();
            if (!s.WaitReady()) return 3;
        }
        if (GiftCodeService::Busy()) return 4;
    }

    // Each draw depends only on earlier draws, not on the state of the game, so a seed repeats the
    // same choices even though the timing of answers differs.
    Random random(plan.seed);
    const bool switching = plan.mode == Mode::Switching;
    for (int step = 0; step < plan.steps; ++step) {
        const int roll = random.Next(100);
        // In most modes rolls 0 to 7 sign out, 8 to 13 send the unknown code and the rest pick
        // from the catalog. Switching signs out up to 29 and sends the unknown code from 30 to 33,
        // so a roll of 10 signs out there but is an unknown code elsewhere.
        if (roll < (switching ? 30 : 8)) {
            if (!SdkBootstrap::CanLogOut()) continue;
            SdkBootstrap::LogOut();
            if (!s.WaitReady()) return 3;
            continue;
        }
        std::string code;
        if (roll < (switching ? 34 : 14)) code = "NO-SUCH-CODE";
        else code = s.settings.codes[static_cast<size_t>(random.Next(static_cast<int>(s.settings.codes.size())))].code;
        s.WaitIdle(400);
        GiftCodeService::Redeem(code);
        // Sometimes move on right after a time-out, so that answers arrive late or during the next step.
        const int patience = random.Next(3) == 0 ? 30 : 400;
        s.FramesUntil([] { return !GiftCodeService::Busy() || GiftCodeService::TimedOut(); }, patience);
        // Off to the other account while the grant's upload and any second copy of the answer are out.
        if (switching && random.Next(2) == 0 && SdkBootstrap::CanLogOut()) {
            SdkBootstrap::LogOut();
            if (!s.WaitReady()) return 3;
        }
    }
    s.WaitIdle(400);
    // The condition is never true, so this pumps frames for the full 20 ms and lets late answers
    // land.
    s.FramesUntil([] { return false; }, 20);
    // Leaves like a process that is stopped: the save is already on disk.
    std::fflush(nullptr);
    // Skips destructors and exit handlers, which is why the stdio buffers are flushed by hand just
    // before.
    std::_Exit(0);
}

}  // namespace lumo::soak
