/*
 * Exercises both directions of the bridge between the game and the host SDK. Calls from the game
 * pass through TarvoSdkBridge to FakeHost, which records them or throws on request, while events
 * raised on a host thread wait until Frame() delivers them on the main thread. Snapshot calls go
 * the other way: SnapshotProxy blocks its host thread until the main thread has done the work, so
 * a frame must turn while the call is out. The snapshot tests create no bridge and therefore
 * register the main thread with the dispatcher themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PlatformFixture.h"
#include "platform/Json.h"
#include "platform/SnapshotProxy.h"

namespace lumo::test {
namespace {

using Bridge = PlatformTest;

// Joins name and payload into one string, so a single comparison covers both. The optional onEvent
// hook runs after the event is stored, on whichever thread delivers it.
struct Recorder : SdkEventHandler {
    std::vector<std::string> seen;
    std::function<void()> onEvent;
    void OnSdkEvent(const std::string& name, const std::string& payload) override {
        seen.push_back(name + " " + payload);
        if (onEvent) onEvent();
    }
};

TEST_F(Bridge, InitializeTwiceCallsTheHostOnceAndAColdStartMakesANewBridge) {
    ASSERT_TRUE(TarvoSdkBridge::Initialize("{\"a\":1}"));
    ASSERT_TRUE(TarvoSdkBridge::Initialize("{\"a\":1}"));
    // The exact list also fixes the order: the listener is attached before initialize runs, and
    // the second Initialize adds no call although it answers true.
    EXPECT_EQ(FakeHost::Calls(), (std::vector<std::string>{"attachListener(listener)", "initialize(object,{\"a\":1})"}));
    // Copied now because the Initialize after the cold start replaces the fake host's listener.
    const auto firstListener = FakeHost::S().listener;
    TarvoSdkBridge::ResetForColdStart();
    EXPECT_FALSE(TarvoSdkBridge::IsInitialized());
    EXPECT_FALSE(TarvoSdkBridge::Bootstrap()) << "no bridge object after a cold start";
    ASSERT_TRUE(TarvoSdkBridge::Initialize("{}"));
    EXPECT_EQ(FakeHost::S().constructed, 2);
    EXPECT_NE(FakeHost::S().listener, firstListener);
    EXPECT_EQ(FakeHost::CallsNamed("attachListener").size(), 2u);
}

TEST_F(Bridge, AFailedInitialisationEmitsConfigInvalidAtOnce) {
    Recorder r;
    // Registered before Initialize because the failure event is emitted inside that call. No frame
    // is turned here, so an event that waited for the next frame would be missed.
    TarvoSdkBridge::AddHandler(&r);
    FakeHost::S().throws["initialize"] = "bad config";
    EXPECT_FALSE(TarvoSdkBridge::Initialize("{}"));
    EXPECT_EQ(r.seen, (std::vector<std::string>{"OnInitResult {\"ok\":false,\"errorCode\":\"CONFIG_INVALID\"}"}));
    EXPECT_TRUE(Logged("[TarvoSDK] init failed: bad config"));
    EXPECT_FALSE(TarvoSdkBridge::IsInitialized());
}

TEST_F(Bridge, InitialisationFromAnotherThreadIsRefused) {
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    // Starts as true, so the false checked below must have been written by the thread. The join
    // makes reading it afterwards race-free.
    bool ok = true;
    std::thread([&] { ok = TarvoSdkBridge::Initialize("{}"); }).join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(FakeHost::Calls().empty());
}

TEST_F(Bridge, CallsWithoutABridgeAnswerFalse) {
    EXPECT_FALSE(TarvoSdkBridge::InstallBuiltinUi());
    EXPECT_FALSE(TarvoSdkBridge::IsSignedIn());
    EXPECT_FALSE(TarvoSdkBridge::SignOut());
    EXPECT_FALSE(TarvoSdkBridge::RestartApplication());
    EXPECT_FALSE(TarvoSdkBridge::RedeemCode("X", "1"));
    // None of the calls above may create the host object on demand; that is left to Initialize.
    EXPECT_EQ(FakeHost::S().constructed, 0);
}

TEST_F(Bridge, ARestartThatThrowsIsLoggedAndAnswersFalse) {
    ASSERT_TRUE(TarvoSdkBridge::Initialize("{}"));
    FakeHost::S().throws["restartApplication"] = "no activity";
    EXPECT_FALSE(TarvoSdkBridge::RestartApplication());
    EXPECT_TRUE(Logged("[TarvoSDK] restartApplication failed: no activity"));
}

TEST_F(Bridge, EventsFromHostThreadsArriveOnTheMainThreadNextFrameInOrder) {
    ASSERT_TRUE(TarvoSdkBridge::Initialize("{}"));
    Recorder r;
    std::vector<std::thread::id> threads;
    r.onEvent = [&] { threads.push_back(std::this_thread::get_id()); };
    TarvoSdkBridge::AddHandler(&r);
    std::thread host([] {
        for (int i = 0; i < 5; ++i) RaiseFromHost("SdkLog", "{\"n\":" + std::to_string(i) + "}");
    });
    // Joining first means all five events have been raised before the empty check, so that check
    // cannot pass merely because the host thread was slow.
    host.join();
    EXPECT_TRUE(r.seen.empty()) << "nothing runs on the host's thread";
    Frame();
    // One frame drains the whole queue, not one event per frame.
    ASSERT_EQ(r.seen.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.seen[static_cast<size_t>(i)], "SdkLog {\"n\":" + std::to_string(i) + "}");
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(Bridge, AThrowingHandlerDoesNotStopTheNextAndHandlersMayUnsubscribe) {
    struct Thrower : SdkEventHandler {
        void OnSdkEvent(const std::string&, const std::string&) override {
            // Unsubscribes in the middle of a delivery and before the throw. The first Emit must
            // still reach the recorder behind it, and the second must no longer find this handler:
            // two events recorded, one error logged, one handler left.
            TarvoSdkBridge::RemoveHandler(this);
            throw std::runtime_error("handler broke");
        }
    } thrower;
    Recorder r;
    TarvoSdkBridge::AddHandler(&thrower);
    TarvoSdkBridge::AddHandler(&r);
    TarvoSdkBridge::Emit("SdkLog", "{}");
    TarvoSdkBridge::Emit("SdkLog", "{}");
    EXPECT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(CountLogged("[TarvoSDK] handler error: handler broke"), 1);
    EXPECT_EQ(TarvoSdkBridge::HandlerCount(), 1);
}

struct JsonCase {
    std::string built;
    std::string expected;
};

TEST(SdkJson, ObjectAndEscape) {
    // Object takes alternating keys and values. Booleans, numbers and null go out bare, strings
    // are quoted, and backslash, quote, newline and carriage return are escaped.
    const JsonCase cases[] = {
        {Json::Object(), "{}"},
        {Json::Object("ok", false, "errorCode", "CONFIG_INVALID"), "{\"ok\":false,\"errorCode\":\"CONFIG_INVALID\"}"},
        {Json::Object("n", 42, "x", nullptr, "b", true), "{\"n\":42,\"x\":null,\"b\":true}"},
        {Json::Object("s", "a\\b\"c\nd\re"), "{\"s\":\"a\\\\b\\\"c\\nd\\re\"}"},
        // Tabs, other control characters, slashes and non-ASCII text are not escaped; keys go out as given.
        {Json::Object("k\"ey", "\t/\x01é"), "{\"k\"ey\":\"\t/\x01é\"}"},
    };
    for (const JsonCase& c : cases) EXPECT_EQ(c.built, c.expected);
}

// Stands in for the game's save data. Its members have no lock: the tests rely on provider calls
// running on the main thread and on the host thread being joined before results are read.
class CountingProvider : public TarvoSdkSnapshotProvider {
public:
    std::string snapshot = "{\"schemaVersion\":1,\"save\":{}}";
    std::vector<std::string> applied;
    int builds = 0;
    std::string BuildSnapshot() override {
        ++builds;
        return snapshot;
    }
    void ApplySnapshot(const std::string& json) override { applied.push_back(json); }
};

// Runs a host call on its own thread while the main loop turns frames.
template <typename F>
void OnHostThread(F call) {
    // Atomic because the host thread sets it while the main thread polls it. Joining straight away
    // instead would block the main thread that the call is waiting for.
    std::atomic<bool> done{false};
    // An exception leaving the call would end the process, as it does on any std::thread, so
    // callers that expect one catch it inside the lambda.
    std::thread host([&] {
        call();
        done = true;
    });
    while (!done) PlatformTest::Frame();
    host.join();
}

TEST_F(Bridge, TryApplyAppliesOnlyWhenTheLocalSnapshotIsExactlyTheExpectedOne) {
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    auto provider = std::make_shared<CountingProvider>();
    SnapshotProxy proxy(provider);
    std::string oneOff = provider->snapshot;
    // Replaces the brace that closes the save object with a space. The length stays the same, so
    // comparing sizes would not reveal the difference.
    oneOff[oneOff.size() - 2] = ' ';
    // Each flag starts as the opposite of its expected result, so a call that never assigned it
    // would fail the test.
    bool first = true, second = false;
    OnHostThread([&] { first = proxy.tryApplySnapshot(oneOff, "remote"); });
    EXPECT_FALSE(first);
    EXPECT_TRUE(provider->applied.empty());
    OnHostThread([&] { second = proxy.tryApplySnapshot(provider->snapshot, "remote"); });
    EXPECT_TRUE(second);
    EXPECT_EQ(provider->applied, (std::vector<std::string>{"remote"}));
}

TEST_F(Bridge, SnapshotCallsFailBackToTheHost) {
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    auto provider = std::make_shared<CountingProvider>();
    SnapshotProxy proxy(provider);
    struct Case {
        std::string snapshot;
        std::string message;
    };
    // A snapshot of nothing but whitespace counts as empty too.
    for (const Case& c : {Case{"", "Snapshot provider returned an empty snapshot."},
                          Case{" \n\t", "Snapshot provider returned an empty snapshot."}}) {
        provider->snapshot = c.snapshot;
        std::string error;
        OnHostThread([&] {
            try {
                proxy.buildSnapshot();
            } catch (const InteropError& e) {
                error = e.what();
            }
        });
        EXPECT_EQ(error, c.message);
    }
    // The FormatError is thrown on the main thread but has to surface on the host thread as an
    // InteropError that still carries the original text.
    struct Throwing : CountingProvider {
        std::string MigrateSnapshot(const std::string&) override { throw FormatError("cloud snapshot has no save object"); }
    };
    SnapshotProxy throwing(std::make_shared<Throwing>());
    std::string error;
    OnHostThread([&] {
        try {
            throwing.migrateSnapshot("{}");
        } catch (const InteropError& e) {
            error = e.what();
        }
    });
    EXPECT_NE(error.find("main-thread dispatch failed: cloud snapshot has no save object"), std::string::npos) << error;
}

TEST_F(Bridge, ABuildWhileTheLoopIsSuspendedTimesOutAndIsSkippedOnResume) {
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    SdkTiming::Current().dispatchTimeoutMs = 40;
    auto provider = std::make_shared<CountingProvider>();
    SnapshotProxy proxy(provider);
    std::string error;
    // Uses a plain thread and join instead of OnHostThread, because no frame may turn here: the
    // main thread sits in join while the 40 ms run out.
    std::thread([&] {
        try {
            proxy.buildSnapshot();
        } catch (const InteropError& e) {
            error = e.what();
        }
    }).join();
    EXPECT_EQ(error, "buildSnapshot: main-thread dispatch timed out");
    // The timed-out request is still queued at this point. This frame must discard it, since its
    // caller has already received the error.
    Frame();
    EXPECT_EQ(provider->builds, 0);
}

}  // namespace
}  // namespace lumo::test
