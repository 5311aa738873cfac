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
    void ReadPackagedFile(const std::string& path, int timeoutMs, std::function<void(const FileAnswer&)> done) override {
        reads.push_back({Resources::RequestText(path, timeoutMs), std::move(done)});
    }
    void Poll() {
        for (size_t i = 0; i < reads.size();) {
            if (!reads[i].request->Done()) {
                ++i;
                continue;
            }
            Pending p = std::move(reads[i]);
            reads.erase(reads.begin() + static_cast<long>(i));
            p.done({p.request->Ok(), p.request->Text(), p.request->Error()});
        }
    }
};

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
    std::set<std::string> reported;
    int receipts = 0;
    int killAtReceipt = 0;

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
        return done();
    }

    bool WaitReady() { return FramesUntil([] { return SdkAccount::IsReady(); }, 30000); }

    bool ForeignReceipts() const {
        for (const PendingRedeem& r : SaveManager::Data().pendingRedeems)
            if (r.accountId != SdkAccount::UserId()) return true;
        return false;
    }
};

}  // namespace

int RunSession(const std::string& dir, int seed, int steps, int killAtReceipt) {
    // The environment's folder would be shared by every run: their clouds and catalogs would mix.
    setenv("LUMO_DATA_DIR", dir.c_str(), 1);
    Storage::SetDataFolder(dir);
    Resources::SetRoot(dir + "/assets");
    Log::SetCapture([](LogLevel, const std::string&) {});
    Session s;
    s.dir = dir;
    s.killAtReceipt = killAtReceipt;
    const auto config = Resources::ReadText(SdkBootstrap::ConfigFile);
    if (!config) return 2;
    s.settings = DesktopSdk::DesktopSettings::Parse(*config);
    SdkTiming::Current().redeemTimeoutMs = 60;
    SdkTiming::Current().dispatchTimeoutMs = 2000;
    DesktopSdk::DesktopHost::Register(TarvoSdkBridge::BridgeClassName);
    SaveManager::Load();
    SaveManager::Saved.Add([&s](const std::string& reason) { s.OnSaved(reason); });
    SdkBootstrap::EventReceived.Add([&s](const std::string& name, const std::string& payload) {
        if (name != "RedeemResult") return;
        const JsonMap m = SdkPayload::Parse(payload);
        if (SdkPayload::Bool(m, "ok")) s.answeredKey = SdkPayload::Str(m, "transactionKey");
    });
    SdkBootstrap::Install(s.root);
    SdkBootstrap::Begin();
    if (!s.WaitReady()) return 3;

    Random random(seed);
    for (int step = 0; step < steps; ++step) {
        const int roll = random.Next(100);
        if (roll < 8) {
            if (!SdkBootstrap::CanLogOut()) continue;
            SdkBootstrap::LogOut();
            if (!s.WaitReady()) return 3;
            continue;
        }
        std::string code;
        if (roll < 14) code = "NO-SUCH-CODE";
        else code = s.settings.codes[static_cast<size_t>(random.Next(static_cast<int>(s.settings.codes.size())))].code;
        s.FramesUntil([] { return !GiftCodeService::Busy(); }, 400);
        GiftCodeService::Redeem(code);
        // Sometimes move on right after a time-out, so that answers arrive late or during the next step.
        const int patience = random.Next(3) == 0 ? 30 : 400;
        s.FramesUntil([] { return !GiftCodeService::Busy() || GiftCodeService::TimedOut(); }, patience);
    }
    s.FramesUntil([] { return !GiftCodeService::Busy(); }, 400);
    // A recovery visits the accounts whose receipts wait, so their replay runs.
    for (size_t i = 0; steps == 0 && i < s.settings.accounts.size() && s.ForeignReceipts(); ++i) {
        SdkBootstrap::LogOut();
        if (!s.WaitReady()) return 3;
    }
    s.FramesUntil([] { return false; }, 20);
    // Leaves like a process that is stopped: the save is already on disk.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace lumo::soak
