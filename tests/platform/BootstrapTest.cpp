/*
 * Drives the SDK start sequence and sign-out against a fake host and a fake root. Begin queues a
 * config read on the root, and the test's Answer decides what follows: a retry timer, or the run
 * of host calls that ends in bootstrap(). Host events raised after that take effect on the next
 * Frame, which is when the account becomes ready or the start fails. Sign-out runs the path
 * backwards: it drops the account, shows the boot screen and, unless the host restarts the
 * application, begins the sequence again.
 */
#include <gtest/gtest.h>

#include "PlatformFixture.h"

namespace lumo::test {
namespace {

// Installs the bootstrap on the fixture's root after the base setup, and records the status text
// at each StateChanged so tests can check which messages appeared and in what order.
class Bootstrap : public PlatformTest {
protected:
    std::vector<std::string> statuses;

    void SetUp() override {
        PlatformTest::SetUp();
        SdkBootstrap::Install(root);
        SdkBootstrap::StateChanged.Add([this] { statuses.push_back(SdkBootstrap::StatusText()); });
    }
};

TEST_F(Bootstrap, ReadsTheConfigThenInitialisesInstallsRegistersAndSignsIn) {
    SdkBootstrap::Begin();
    ASSERT_EQ(root.reads.size(), 1u);
    EXPECT_EQ(root.reads[0].path, "config/tvsdk_direct_config.json");
    EXPECT_EQ(root.reads[0].timeoutMs, SdkBootstrap::ConfigTimeoutSeconds * 1000);
    // Waiting for the config does not count as starting. The flag rises once the answer has been
    // handed to the SDK and falls again when the account is ready.
    EXPECT_FALSE(SdkBootstrap::IsStarting());
    root.Answer(true, "{\"cfg\":true}");
    EXPECT_TRUE(SdkBootstrap::IsStarting());
    EXPECT_EQ(FakeHost::Calls(),
              (std::vector<std::string>{"attachListener(listener)", "initialize(object,{\"cfg\":true})",
                                        "installBuiltinUi()", "setSnapshotProvider(provider)", "bootstrap()"}));
    EXPECT_EQ(statuses, (std::vector<std::string>{"Loading..."}));
    // Issuing bootstrap() is not enough to leave the boot screen; ShowHome waits for the host's
    // BootstrapReady event.
    EXPECT_TRUE(root.calls.empty());

    RaiseFromHost("BootstrapReady", "{\"userId\":\"u7\",\"displayName\":\"Ada\"}");
    Frame();
    EXPECT_TRUE(SdkAccount::IsReady());
    EXPECT_EQ(SdkAccount::UserId(), "u7");
    EXPECT_EQ(SdkAccount::DisplayName(), "Ada");
    EXPECT_FALSE(SdkBootstrap::IsStarting());
    EXPECT_EQ(root.calls, (std::vector<std::string>{"ShowHome"}));
    EXPECT_TRUE(Logged("[Boot] ready"));
}

TEST_F(Bootstrap, AnUnreadableConfigIsRetriedEveryTwoSecondsOfRealTime) {
    SdkBootstrap::Begin();
    root.Answer(false, "file not found");
    EXPECT_TRUE(Logged("[Boot] config read failed: file not found"));
    EXPECT_EQ(SdkBootstrap::StatusText(), "Couldn't load game settings. Retrying...");
    // The retry is due at exactly 2000 ms: nothing is read at 1999, and one more millisecond
    // queues the new request.
    Advance(1999);
    EXPECT_TRUE(root.reads.empty());
    Advance(1);
    ASSERT_EQ(root.reads.size(), 1u);
    root.Answer(true, "");  // an empty file counts as a failure too
    Advance(2000);
    ASSERT_EQ(root.reads.size(), 1u);
    root.Answer(true, "{}");
    EXPECT_TRUE(TarvoSdkBridge::IsInitialized());
    EXPECT_EQ(statuses.back(), "Couldn't load game settings. Retrying...") << "the status stays until ready or failed";
}

TEST_F(Bootstrap, RetryWhileARequestIsInFlightLeavesTheSdkToTheNewerSequence) {
    SdkBootstrap::Begin();
    // Leaves two requests outstanding. The answers below go to the oldest first, so the superseded
    // sequence gets a valid config and must still ignore it, or the SDK would be initialised with
    // old settings.
    SdkBootstrap::Retry();
    ASSERT_EQ(root.reads.size(), 2u);
    root.Answer(true, "{\"old\":1}");
    EXPECT_TRUE(FakeHost::Calls().empty()) << "the older sequence ends when its request returns";
    root.Answer(true, "{\"new\":1}");
    EXPECT_EQ(FakeHost::CallsNamed("initialize"), (std::vector<std::string>{"initialize(object,{\"new\":1})"}));
    EXPECT_EQ(TarvoSdkBridge::HandlerCount(), 1) << "subscribed exactly once";
}

TEST_F(Bootstrap, AnOlderSequenceWaitingToRetryStopsToo) {
    SdkBootstrap::Begin();
    root.Answer(false, "io");
    SdkBootstrap::Begin();
    // Well past the two-second retry delay. If the older sequence were still waiting it would have
    // added a second read to the one queued by the newer Begin.
    Advance(5000);
    EXPECT_EQ(root.reads.size(), 1u) << "only the newer sequence reads";
}

// One way for a start to fail. beforeStart scripts the host ahead of Begin, afterStart runs once
// the config has been answered, and an empty log means that no log line is checked.
struct FailCase {
    const char* name;
    std::function<void()> beforeStart;
    std::function<void()> afterStart;
    std::string log;
};

TEST_F(Bootstrap, EveryStartFailureEndsInTheFailedState) {
    const FailCase cases[] = {
        {"initialize throws", [] { FakeHost::S().throws["initialize"] = "x"; }, [] {}, "[Boot] init failed: CONFIG_INVALID"},
        {"built-in UI refused", [] { FakeHost::S().answers["installBuiltinUi"] = false; }, [] {}, ""},
        {"host reports failure", [] {},
         [] { RaiseFromHost("OnInitResult", "{\"ok\":false,\"errorCode\":\"AUTH\"}"); }, "[Boot] init failed: AUTH"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the bridge object and the scripted host behaviour of the
        // previous case are dropped before the next one is set up.
        TarvoSdkBridge::ResetForColdStart();
        FakeHost::Reset();
        c.beforeStart();
        SdkBootstrap::Begin();
        root.Answer(true, "{}");
        c.afterStart();
        // Needed for the failure reported by the host, since that event is only delivered on a
        // frame. The other two cases fail inside Answer.
        Frame();
        EXPECT_TRUE(SdkBootstrap::Failed());
        EXPECT_FALSE(SdkBootstrap::IsStarting());
        EXPECT_FALSE(SdkBootstrap::Instance()->SdkRunning());
        EXPECT_EQ(SdkBootstrap::StatusText(), "Couldn't start online services.\nPlease check your connection.");
        if (!c.log.empty()) {
            EXPECT_TRUE(Logged(c.log));
        }
        EXPECT_TRUE(root.reads.empty()) << "nothing retries by itself";
    }
}

TEST_F(Bootstrap, ReadyDuringALevelFlushesWithoutLeavingTheScreen) {
    SdkBootstrap::Begin();
    root.Answer(true, "{}");
    root.bootShowing = false;  // the player is in a level
    SaveManager::Data();
    // Saved before any account is ready, so the upload cannot go out yet. It is remembered with
    // its reason and sent when BootstrapReady arrives.
    SaveManager::Save("level_win");
    SaveData& d = SaveManager::Data();
    // Stored under u1, the same user that signs in below, so the grant is replayed at that moment.
    d.pendingRedeems.push_back({"k1", "u1", "{\"coin\":5}", 1});
    RaiseFromHost("BootstrapReady", "{\"userId\":\"u1\",\"displayName\":\"\"}");
    Frame();
    // With bootShowing false, becoming ready must not call ShowHome and pull the player out of the
    // level.
    EXPECT_TRUE(root.calls.empty());
    // The remembered change goes up first, then the replayed grant's own upload.
    EXPECT_EQ(FakeHost::CallsNamed("saveCloudNow"),
              (std::vector<std::string>{"saveCloudNow(level_win)", "saveCloudNow(redeem)"}));
    // The balance was 300 before the replay, and the pending grant of 5 coins brings it to 305.
    EXPECT_EQ(SaveManager::Data().coins, 305);
    EXPECT_TRUE(SaveManager::Data().pendingRedeems.empty());
}

TEST_F(Bootstrap, OtherHostEventsAreLoggedAndPassedOn) {
    SdkBootstrap::Begin();
    root.Answer(true, "{}");
    std::vector<std::string> received;
    SdkBootstrap::EventReceived.Add([&](const std::string& n, const std::string&) { received.push_back(n); });
    // One payload serves all five events: the sync and login lines log its state, S, while the
    // blocked line logs its errorCode, E.
    for (const char* e : {"CloudSyncStateChanged", "BootstrapBlocked", "LoginStateChanged", "TermsRequired", "SdkLog"})
        RaiseFromHost(e, "{\"state\":\"S\",\"errorCode\":\"E\"}");
    Frame();
    EXPECT_EQ(received, (std::vector<std::string>{"CloudSyncStateChanged", "BootstrapBlocked", "LoginStateChanged",
                                                  "TermsRequired", "SdkLog"}));
    EXPECT_TRUE(Logged("[Cloud] sync state: S"));
    EXPECT_TRUE(Logged("[Boot] blocked: E"));
    EXPECT_TRUE(Logged("[Boot] login state: S"));
}

TEST_F(Bootstrap, LifecycleNoticesReachTheHostInOrder) {
    int resumed = 0;
    SdkBootstrap::Resumed.Add([&] { ++resumed; });
    SdkBootstrap::OnHostPause(false);  // before the SDK runs: only Resumed
    EXPECT_EQ(resumed, 1);
    StartSignedIn();
    // Marks where the start-up calls end, so that only the lifecycle calls are compared below.
    const size_t before = FakeHost::Calls().size();
    SdkBootstrap::OnHostPause(true);
    SdkBootstrap::OnHostPause(false);
    // Quitting sends pause and stop again before destroy, even though the host was resumed just
    // before, so the host sees a full shutdown order.
    SdkBootstrap::OnHostQuit();
    const auto calls = FakeHost::Calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
              (std::vector<std::string>{"onHostPause()", "onHostStop()", "onHostResume()", "onHostPause()",
                                        "onHostStop()", "onHostDestroy()"}));
    // One notice came from the resume before the SDK ran and one from the resume after it; pausing
    // and quitting add none.
    EXPECT_EQ(resumed, 2);
}

TEST_F(Bootstrap, AFailedSignOutWhileSignedInShowsOneToastAndChangesNothing) {
    StartSignedIn();
    FakeHost::S().answers["signOut"] = false;
    SdkBootstrap::LogOut();
    SdkBootstrap::LogOut();
    EXPECT_EQ(root.toasts, (std::vector<std::pair<std::string, std::string>>{
                               {"Sign out failed. Please retry.", "logout"}, {"Sign out failed. Please retry.", "logout"}}))
        << "one merge key: the toast host shows them as one";
    EXPECT_TRUE(SdkAccount::IsReady());
    // ShowHome is left over from signing in. No ShowBoot follows it, so the refused sign-out did
    // not begin a rebuild.
    EXPECT_EQ(root.calls, (std::vector<std::string>{"ShowHome"}));
}

TEST_F(Bootstrap, SignOutRebuildsInProcessKeepingUnconfirmedReceipts) {
    StartSignedIn();
    SaveData& d = SaveManager::Data();
    d.coins = 999;
    // An unconfirmed receipt must outlive the reset. Signing out puts the coins back from 999 to
    // StartCoins, yet this entry has to remain, or the grant it stands for would be lost.
    d.pendingRedeems.push_back({"k9", "other", "{\"coin\":1}", 5});
    SaveManager::Save("test");
    SdkBootstrap::LogOut();
    EXPECT_EQ(root.calls, (std::vector<std::string>{"ShowHome", "ShowBoot", "CloseGiftCodePanel", "HideAllToasts"}));
    EXPECT_FALSE(SdkAccount::IsReady());
    EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins);
    ASSERT_EQ(SaveManager::Data().pendingRedeems.size(), 1u);
    EXPECT_EQ(SaveManager::Data().pendingRedeems[0].transactionKey, "k9");
    EXPECT_EQ(FakeHost::CallsNamed("restartApplication").size(), 1u);
    // The host did not restart: the start sequence runs again with a new bridge object.
    ASSERT_EQ(root.reads.size(), 1u);
    root.Answer(true, "{}");
    // One bridge object was made for the first sign-in and one for the rebuild. The single handler
    // shows that the second start did not subscribe on top of the first.
    EXPECT_EQ(FakeHost::S().constructed, 2);
    EXPECT_EQ(TarvoSdkBridge::HandlerCount(), 1);
}

TEST_F(Bootstrap, SignOutThatFailsWithNoAccountLeftStillRebuildsButKeepsProgress) {
    StartSignedIn();
    SaveManager::Data().coins = 777;
    FakeHost::S().answers["signOut"] = false;
    // This answer is what separates the case from a plain failed sign-out: with no account left
    // there is nothing to stay signed in to, so the rebuild goes ahead without a toast. The save
    // is not reset, because signOut itself did not succeed.
    FakeHost::S().answers["isSignedIn"] = false;
    SdkBootstrap::LogOut();
    EXPECT_FALSE(SdkAccount::IsReady());
    EXPECT_EQ(SaveManager::Data().coins, 777);
    EXPECT_TRUE(root.toasts.empty());
}

TEST_F(Bootstrap, AHostThatRestartsTheApplicationEndsTheRebuild) {
    StartSignedIn();
    FakeHost::S().answers["restartApplication"] = true;
    SdkBootstrap::LogOut();
    // A true answer means the host takes over the restart, so no config is read and no second
    // bridge object is made in this process.
    EXPECT_TRUE(root.reads.empty());
    EXPECT_EQ(FakeHost::S().constructed, 1);
}

TEST_F(Bootstrap, SignOutIsRefusedWhileARedemptionIsOut) {
    StartSignedIn();
    ASSERT_TRUE(GiftCodeService::Redeem("CODE"));
    EXPECT_FALSE(SdkBootstrap::CanLogOut());
    // LogOut applies the same rule as CanLogOut by itself, so a caller that skips the check still
    // cannot sign out while the redemption is unanswered.
    SdkBootstrap::LogOut();
    EXPECT_TRUE(FakeHost::CallsNamed("signOut").empty());
}

}  // namespace
}  // namespace lumo::test
