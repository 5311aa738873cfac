#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "PlatformFixture.h"
#include "platform/desktop/GiftCodeServer.h"
#include "platform/desktop/HostFiles.h"

namespace lumo::test {
namespace {

// The real desktop host behind the seam, answering from its own threads with short delays.
class Desktop : public PlatformTest {
protected:
    std::string config;

    void SetUp() override {
        PlatformTest::SetUp();
        // Runs after the base set-up, so nothing there overwrites the timing values and the host
        // registration made here.
        UseDesktopHost();
        config = Config("");
    }

    void UseDesktopHost() {
        SdkTiming::Current().nowMs = nullptr;  // real time: the host's threads run on it
        // Long limits keep a slow machine from failing tests that are not about time-outs; the
        // tests that are lower them for themselves.
        SdkTiming::Current().dispatchTimeoutMs = 10000;
        SdkTiming::Current().redeemTimeoutMs = 5000;
        DesktopSdk::DesktopHost::Register(TarvoSdkBridge::BridgeClassName);
    }

    // The game quits and starts again on the same data folder.
    void QuitAndRelaunch() {
        // The quit is reported before the reset, while the running modules can still react to it.
        SdkBootstrap::OnHostQuit();
        ResetAll();
        UseDesktopHost();
        // The lock is needed because host threads may log too. Emptying the log makes later Logged
        // checks speak for the new run alone.
        std::lock_guard<std::mutex> g(logLock);
        logs.clear();
    }

    // The extra text lands inside the desktopHost object, right after the codes, so it has to
    // begin with a comma, as in ",\"redeemLostRate\":1".
    static std::string Config(const std::string& extra) {
        return "{\"desktopHost\":{\"accounts\":[{\"userId\":\"ann\",\"displayName\":\"Ann\"},"
               "{\"userId\":\"bob\",\"displayName\":\"Bob\"}],\"bootstrapDelayMs\":1,\"redeemLatencyMinMs\":1,"
               "\"redeemLatencyMaxMs\":3,\"cloudUploadDelayMs\":1,\"codes\":{"
               "\"GOLD\":{\"rewards\":{\"coin\":50},\"uses\":10},"
               "\"ONCE\":{\"rewards\":{\"coin\":5},\"uses\":1},"
               "\"OLD\":{\"rewards\":{\"coin\":5},\"uses\":9,\"expiresAtUnixMs\":1000},"
               "\"GONE\":{\"rewards\":{\"coin\":5},\"ended\":true}}" + extra + "}}";
    }

    // Turns frames until the condition holds (the host answers within milliseconds).
    template <typename F>
    bool FramesUntil(F condition, int maxMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (std::chrono::steady_clock::now() < end) {
            // The frame comes before the check, because an answer from a host thread takes effect
            // only when a frame runs it. Sleeping alone would wait out the whole limit.
            Frame();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    void Start() {
        SdkBootstrap::Install(root);
        SdkBootstrap::Begin();
        root.Answer(true, config);
        // A failed ASSERT here returns from Start but not from the test that called it, so the
        // test goes on without an account.
        ASSERT_TRUE(FramesUntil([] { return SdkAccount::IsReady(); }));
    }

    std::string RedeemAndWait(const std::string& code) {
        // Old toasts are removed first, so the last one afterwards belongs to this request.
        root.toasts.clear();
        EXPECT_TRUE(GiftCodeService::Redeem(code));
        // Waits for the request to close. A lost answer leaves the service busy, so this helper
        // would run its full 20 seconds there.
        EXPECT_TRUE(FramesUntil([] { return !GiftCodeService::Busy(); }));
        return root.toasts.empty() ? "" : root.toasts.back().first;
    }

    // Quits (so that no thread of the last host still writes), clears the save and the host's
    // folder, and starts again.
    void StartOnAFreshDevice() {
        QuitAndRelaunch();
        std::filesystem::remove_all(dir / "tvsdk_desktop");
        std::filesystem::remove(dir / SaveManager::FileName);
        std::filesystem::remove(dir / (std::string(SaveManager::FileName) + ".bak"));
        Start();
    }

    std::string CloudFile(const std::string& user) { return (dir / "tvsdk_desktop" / "cloud" / (user + ".json")).string(); }
};

TEST_F(Desktop, SignsInFromItsSettingsAndLeavesTheBootScreen) {
    Start();
    EXPECT_EQ(SdkAccount::UserId(), "ann");
    EXPECT_EQ(SdkAccount::DisplayName(), "Ann");
    EXPECT_EQ(root.calls, (std::vector<std::string>{"ShowHome"}));
    EXPECT_TRUE(TarvoSdkBridge::IsSignedIn());
    EXPECT_TRUE(Logged("[Cloud] sync state: UPLOADED")) << "a first start uploads the device's progress";
}

TEST_F(Desktop, ABadConfigurationFailsTheStart) {
    SdkBootstrap::Install(root);
    SdkBootstrap::Begin();
    // The text is well-formed JSON, but an empty account list is refused as a configuration.
    root.Answer(true, "{\"desktopHost\":{\"accounts\":[]}}");
    Frame();
    EXPECT_TRUE(SdkBootstrap::Failed());
    EXPECT_TRUE(Logged("[Boot] init failed: CONFIG_INVALID"));
}

TEST_F(Desktop, AnswersEveryKindOfRedemption) {
    Start();
    // Lower-case "gold" finds the code GOLD, so the host ignores case. The second try below is
    // refused although GOLD allows 10 uses, since the limit there is one per account.
    EXPECT_EQ(RedeemAndWait("gold"), "Redeemed successfully");
    EXPECT_EQ(SaveManager::Data().coins, 350);
    EXPECT_EQ(RedeemAndWait("GOLD"), "You have already used this gift code");
    EXPECT_EQ(RedeemAndWait("NOPE"), "This gift code is not valid");
    EXPECT_EQ(RedeemAndWait("OLD"), "This gift code has expired");
    EXPECT_EQ(RedeemAndWait("GONE"), "This gift code event has ended");
    EXPECT_EQ(RedeemAndWait("ONCE"), "Redeemed successfully");
    // Two entries, for GOLD and ONCE; the four refused attempts leave nothing in the ledger.
    EXPECT_EQ(SaveManager::Data().grantedTransactions.size(), 2u);
}

TEST_F(Desktop, ARestartRemembersWhatWasRedeemedAndSignOutMovesToTheNextAccount) {
    Start();
    ASSERT_EQ(RedeemAndWait("ONCE"), "Redeemed successfully");
    SdkBootstrap::LogOut();
    // Logging out asks for the settings again, and the next sign-in waits until that read is
    // answered.
    ASSERT_EQ(root.reads.size(), 1u);
    root.Answer(true, config);
    ASSERT_TRUE(FramesUntil([] { return SdkAccount::IsReady(); }));
    EXPECT_EQ(SdkAccount::UserId(), "bob");
    // Bob never used the code himself, so he is told it is not valid rather than that he already
    // used it.
    EXPECT_EQ(RedeemAndWait("ONCE"), "This gift code is not valid") << "its one use is spent";
    // Bob starts from 300 coins, not from the 305 that ann had after her reward.
    EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins) << "sign-out cleared ann's progress locally";
}

TEST_F(Desktop, ProgressFollowsTheAccountThroughTheCloud) {
    Start();
    ASSERT_EQ(RedeemAndWait("GOLD"), "Redeemed successfully");
    ASSERT_TRUE(FramesUntil([&] {
        const auto text = DesktopSdk::HostFiles::Read(CloudFile("ann"));
        return text && text->find("\"coins\":350") != std::string::npos;
    })) << "the redeem save uploads at once";
    // A new device: the local save is gone, so the cloud's record is applied at sign-in.
    TarvoSdkBridge::Stop();
    SdkBootstrap::Stop();
    GiftCodeService::Stop();
    SdkAccount::Stop();
    DesktopSdk::DesktopHost::JoinRetired();
    std::filesystem::remove(dir / SaveManager::FileName);
    std::filesystem::remove(dir / (std::string(SaveManager::FileName) + ".bak"));
    SaveManager::Stop();
    // Even a change the cloud never received does not let a record without progress replace it.
    DesktopSdk::HostFiles::Write((dir / "tvsdk_desktop" / "cloud" / "ann.unsynced").string(), "1");
    Start();
    EXPECT_EQ(SaveManager::Data().coins, 350);
    EXPECT_EQ(SaveManager::Data().grantedTransactions.size(), 1u);
    EXPECT_TRUE(Logged("[Cloud] sync state: APPLIED"));
}

TEST_F(Desktop, ASaveJustBeforeQuittingSurvivesTheNextStartsSync) {
    const std::string slowUpload = "\"cloudUploadDelayMs\":60000";
    config = Config("");
    // The search text must match Config exactly: if it is not found, replace gets a position past
    // the end and throws std::out_of_range.
    config.replace(config.find("\"cloudUploadDelayMs\":1"), std::string("\"cloudUploadDelayMs\":1").size(), slowUpload);
    Start();
    SaveManager::Data().sound = false;
    SaveManager::Save("settings");  // its upload is still waiting when the game quits
    QuitAndRelaunch();
    Start();
    EXPECT_FALSE(SaveManager::Data().sound) << "the older cloud copy replaced a newer save";
    EXPECT_TRUE(Logged("[Cloud] sync state: UPLOADED"));
    // The configuration still carries the 60-second upload delay and this wait gives up after 20,
    // so a record that arrives in time was sent by the sign-in sync and not by the delayed upload.
    ASSERT_TRUE(FramesUntil([&] {
        const auto text = DesktopSdk::HostFiles::Read(CloudFile("ann"));
        return text && text->find("\"sound\":false") != std::string::npos;
    })) << "the sync sends the device's newer record";

    // Once synced, an unchanged device takes the cloud's record again.
    QuitAndRelaunch();
    Start();
    EXPECT_FALSE(SaveManager::Data().sound);
    EXPECT_TRUE(Logged("[Cloud] sync state: SYNCED"));
}

// A receipt that survived ann's sign-out is hers: it must not make the fresh local record look
// like progress that wins over bob's cloud copy.
TEST_F(Desktop, AnotherAccountsReceiptDoesNotLetAFreshRecordOverwriteTheNextAccountsCloud) {
    SaveData bob;
    bob.coins = 999;
    bob.level = 12;
    DesktopSdk::HostFiles::Write(CloudFile("bob"), CloudSave::Wrap(SaveManager::ToJson(bob)));
    Start();
    SaveManager::Data().pendingRedeems.push_back({"ann-tx", "ann", "{\"coin\":5}", 1});  // a grant cut off
    ASSERT_TRUE(SaveManager::Save("redeem_receipt"));
    SdkBootstrap::LogOut();
    root.Answer(true, config);
    ASSERT_TRUE(FramesUntil([] { return SdkAccount::IsReady(); }));
    ASSERT_EQ(SdkAccount::UserId(), "bob");
    EXPECT_EQ(SaveManager::Data().coins, 999);
    EXPECT_EQ(SaveManager::Data().level, 12);
    ASSERT_EQ(SaveManager::Data().pendingRedeems.size(), 1u) << "ann's receipt waits for her";
    EXPECT_EQ(SaveManager::Data().pendingRedeems[0].accountId, "ann");
    const auto cloud = DesktopSdk::HostFiles::Read(CloudFile("bob"));
    ASSERT_TRUE(cloud);
    EXPECT_NE(cloud->find("\"coins\":999"), std::string::npos) << *cloud;
}

// Whatever the cloud holds for the account, a snapshot that is empty or cannot be read never
// takes the local record's place, even when the device has not changed since the last sync.
TEST_F(Desktop, AHostileCloudSnapshotNeverReplacesTheLocalRecord) {
    const std::string hostile[] = {
        "{}",
        R"({"schemaVersion":1,"save":{}})",
        R"({"schemaVersion":1})",
        R"({"schemaVersion":2,"save":{"coins":1}})",
        R"({"schemaVersion":1,"save":{"coins":1.5}})",
        "not json",
        R"({"schemaVersion":1,"save":{"coins":5,"x":")" + std::string(SaveManager::MaxFileBytes, 'x') + "\"}}",
    };
    Start();
    ASSERT_EQ(RedeemAndWait("GOLD"), "Redeemed successfully");
    ASSERT_TRUE(FramesUntil([&] {
        const auto text = DesktopSdk::HostFiles::Read(CloudFile("ann"));
        return text && text->find("\"coins\":350") != std::string::npos;
    }));
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text.substr(0, 60));
        QuitAndRelaunch();
        ASSERT_TRUE(DesktopSdk::HostFiles::Write(CloudFile("ann"), text));
        Start();
        EXPECT_EQ(SaveManager::Data().coins, 350);
        EXPECT_EQ(SaveManager::Data().grantedTransactions.size(), 1u);
        // The device's record replaces the unusable copy: ann's progress survives her sign-out.
        for (const char* user : {"bob", "ann"}) {
            SdkBootstrap::LogOut();
            root.Answer(true, config);
            ASSERT_TRUE(FramesUntil([] { return SdkAccount::IsReady(); }));
            ASSERT_EQ(SdkAccount::UserId(), user);
        }
        EXPECT_EQ(SaveManager::Data().coins, 350);
        EXPECT_EQ(SaveManager::Data().grantedTransactions.size(), 1u);
    }
}

// A grant the host made but the player never got (no receipt on disk, or an answer that found
// no request) is not lost: redeeming the code again gets the first grant's key back, granted once.
TEST_F(Desktop, ARetryAfterACutOffGrantGetsTheGiftExactlyOnce) {
    struct Case {
        const char* name;
        std::function<void()> cutOff;  // the first redemption, which the player never receives
    };
    const Case cases[] = {
        {"ReceiptNeverReachedTheDisk",
         [&] {
             Storage::SetFaultForTests({.readOnly = true});
             EXPECT_EQ(RedeemAndWait("GOLD"), "Redeem failed. Please try again later");
             Storage::SetFaultForTests({});
         }},
        {"AnswerAfterAColdStart",
         [&] {
             ASSERT_TRUE(GiftCodeService::Redeem("GOLD"));
             GiftCodeService::ResetForColdStart();
             ASSERT_TRUE(FramesUntil([this] { return Logged("[Redeem] result without a request, ignored"); }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOnAFreshDevice();
        ASSERT_TRUE(SaveManager::Save("first"));  // the main file exists
        c.cutOff();
        EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins);
        EXPECT_EQ(RedeemAndWait("GOLD"), "Redeemed successfully");
        EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins + 50);
        EXPECT_EQ(RedeemAndWait("gold"), "You have already used this gift code");
        EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins + 50);
        EXPECT_EQ(SaveManager::Data().grantedTransactions.size(), 1u);
    }
}

// An upload whose snapshot is built after the player signed out would carry the fresh record of
// the next start under the old account: ann's cloud copy, her only copy left, must keep her record.
TEST_F(Desktop, SigningOutDuringAnUploadKeepsTheAccountsCloudCopy) {
    struct Case {
        const char* name;
        std::function<void()> change;  // a change whose upload is out when the player signs out
    };
    const Case cases[] = {
        {"MarkedDirty",
         [] {
             SaveManager::Data().coins = 400;
             SaveManager::Save("level_win");
         }},
        {"UploadedAtOnce",
         [this] { ASSERT_EQ(RedeemAndWait("GOLD"), "Redeemed successfully"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOnAFreshDevice();
        ASSERT_EQ(SdkAccount::UserId(), "ann");
        SaveManager::Data().stars = {3};
        SaveManager::Save("level_win");
        ASSERT_TRUE(FramesUntil([&] {
            const auto text = DesktopSdk::HostFiles::Read(CloudFile("ann"));
            return text && text->find("\"stars\":[3]") != std::string::npos;
        }));
        c.change();
        const int coins = SaveManager::Data().coins;
        // No frames: the host's upload waits for the main thread, which signs out first.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SdkBootstrap::LogOut();
        root.Answer(true, config);
        ASSERT_TRUE(FramesUntil([] { return SdkAccount::IsReady(); }));
        ASSERT_EQ(SdkAccount::UserId(), "bob");
        DesktopSdk::DesktopHost::JoinRetired();  // the signed-out host's upload has ended
        const auto cloud = DesktopSdk::HostFiles::Read(CloudFile("ann"));
        ASSERT_TRUE(cloud);
        EXPECT_NE(cloud->find("\"coins\":" + std::to_string(coins)), std::string::npos) << *cloud;
        EXPECT_NE(cloud->find("\"stars\":[3]"), std::string::npos) << *cloud;
        // Back to ann: her record comes back whole.
        SdkBootstrap::LogOut();
        root.Answer(true, config);
        ASSERT_TRUE(FramesUntil([] { return SdkAccount::IsReady(); }));
        ASSERT_EQ(SdkAccount::UserId(), "ann");
        EXPECT_EQ(SaveManager::Data().coins, coins);
        EXPECT_EQ(SaveManager::Data().stars, std::vector<int>{3});
    }
}

// The server counts a code's length in UTF-16 units, as the game does before sending it.
TEST(GiftCodeServerLength, CountsUtf16UnitsAsTheGameDoes) {
    struct Case {
        std::string code;
        bool accepted;
    };
    const std::string e = "\xC3\xA9", gift = "\xF0\x9F\x8E\x81";
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; i++) out += s;
        return out;
    };
    const Case cases[] = {
        {std::string(128, 'A'), true},
        {std::string(129, 'A'), false},
        {times(e, 100), true},                          // 200 bytes, 100 units
        {times(e, 128), true},                          // 256 bytes, 128 units
        {times(e, 129), false},
        {times(gift, 64), true},                        // 256 bytes, 128 units
        {times(gift, 64) + "A", false},
    };
    char tmpl[] = "/tmp/lumo_codes_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::vector<DesktopSdk::CatalogCode> catalog;
    for (const Case& c : cases) catalog.push_back({c.code, "{\"coin\":1}", 5, 0, false, ""});
    DesktopSdk::GiftCodeServer server(catalog, std::string(tmpl) + "/state.json");
    for (const Case& c : cases) {
        const auto a = server.Redeem("ann", c.code, 0, "K");
        EXPECT_EQ(a.ok, c.accepted) << c.code.size() << " bytes: " << a.errorCode << " " << a.message;
        EXPECT_EQ(GiftCodeService::Utf16Length(c.code) <= GiftCodeService::MaxLength, c.accepted);
    }
    std::filesystem::remove_all(tmpl);
}

TEST_F(Desktop, NetworkFaultsAndLostAnswersReachThePlayerAsToasts) {
    config = Config(",\"redeemNetworkErrorRate\":1");
    Start();
    EXPECT_EQ(RedeemAndWait("GOLD"), "Network error. Please check your connection and try again");
    TarvoSdkBridge::Stop();
    SdkBootstrap::Stop();
    GiftCodeService::Stop();
    SdkAccount::Stop();
    config = Config(",\"redeemLostRate\":1");
    SdkTiming::Current().redeemTimeoutMs = 50;
    Start();
    std::vector<RedeemOutcome> outcomes;
    GiftCodeService::Finished.Add([&](RedeemOutcome o) { outcomes.push_back(o); });
    ASSERT_TRUE(GiftCodeService::Redeem("GOLD"));
    ASSERT_TRUE(FramesUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes[0], RedeemOutcome::TimedOut);
    EXPECT_TRUE(GiftCodeService::Busy());
}

TEST_F(Desktop, AnUploadWhileTheLoopIsSuspendedTimesOutOnTheHostsThread) {
    Start();
    // The host asks for a snapshot about 1 ms after the save and gives up 30 ms later, well inside
    // the 200 ms sleep below.
    SdkTiming::Current().dispatchTimeoutMs = 30;
    SaveManager::Save("level_win");  // marks the cloud dirty; the host uploads from its thread
    SdkBootstrap::OnHostPause(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // no frames run meanwhile
    EXPECT_TRUE(Logged("[TarvoSDK] main-thread dispatch timed out after 30ms (the engine main loop is probably "
                       "paused); the queued work is discarded on resume"));
    EXPECT_TRUE(Logged("[TarvoSDK] desktop cloud upload failed: buildSnapshot: main-thread dispatch timed out"));
    SdkBootstrap::OnHostPause(false);
    // This frame meets the abandoned request in the queue; the account has to stay ready
    // afterwards.
    Frame();
    EXPECT_TRUE(SdkAccount::IsReady());
}

}  // namespace
}  // namespace lumo::test
