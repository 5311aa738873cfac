/*
 * Checks how work from any thread is brought to the engine's main thread. The first thread
 * initialises the dispatcher, other threads hand it actions, and Frame from the fixture runs one
 * turn of the loop in which queued actions are executed. Enqueue returns without waiting, while
 * TryEnqueueBlocking holds its caller until the action has run, the wait runs out or the
 * dispatcher closes. Tests with a host thread therefore keep calling Frame until that thread
 * reports back, and join it before reading what it wrote.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PlatformFixture.h"
#include "engine/dispatch/DispatcherDriver.h"

namespace lumo::test {
namespace {

using Dispatcher = PlatformTest;

TEST_F(Dispatcher, InitialisesOnlyOnTheFirstThreadAndCreatesOneDriver) {
    MainThreadDispatcher::Configure("TarvoSdkDispatcher", "[TarvoSDK]");
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    Node* n = Scene::Find("TarvoSdkDispatcher");
    ASSERT_NE(n, nullptr);
    EXPECT_NE(n->GetComponent<DispatcherDriver>(), nullptr);
    // Starts as true, so the false expected below can come only from the refused call. The join
    // makes the other thread's write visible here.
    bool other = true;
    std::thread([&] { other = MainThreadDispatcher::InitializeOnMainThread(); }).join();
    EXPECT_FALSE(other);
    // The driver survives a change of world.
    Scene::UnloadWorld();
    Scene::FlushDestroyed();
    EXPECT_EQ(Scene::Find("TarvoSdkDispatcher"), n);
}

TEST_F(Dispatcher, AdoptsAnExistingDriver) {
    Node* n = Node::Create("Elsewhere");
    n->AddComponent<DispatcherDriver>();
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    // The single root is the node made above: initialisation found its driver and added no node of
    // its own.
    EXPECT_EQ(Scene::Roots().size(), 1u);
}

TEST_F(Dispatcher, BlockingOnTheMainThreadRunsAtOnceAndNullIsDone) {
    bool ran = false;
    // Even before initialisation: the caller is the thread the work would wait for.
    EXPECT_THROW(MainThreadDispatcher::TryEnqueueBlocking([&] { ran = true; }, 10),
                 MainThreadDispatcher::DispatchError);
    // A null action counts as done even before initialisation, where a real action throws.
    EXPECT_TRUE(MainThreadDispatcher::TryEnqueueBlocking(nullptr, 10));
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    EXPECT_TRUE(MainThreadDispatcher::TryEnqueueBlocking([&] { ran = true; }, 10));
    EXPECT_TRUE(ran);
}

// Without a driver the action is dropped, not kept for later: the frame run after initialisation
// still finds nothing to execute. The complaint goes to stderr, hence the capture around the call.
TEST_F(Dispatcher, EnqueueBeforeInitialisationDropsTheAction) {
    bool ran = false;
    testing::internal::CaptureStderr();
    MainThreadDispatcher::Enqueue([&] { ran = true; });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not initialised"), std::string::npos);
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    Frame();
    EXPECT_FALSE(ran);
}

TEST_F(Dispatcher, WorkQueuedDuringTheFrameRunsInTheSameFrameAndErrorsDoNotStopIt) {
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    MainThreadDispatcher::Configure("TarvoSdkDispatcher", "[TarvoSDK]");
    std::vector<int> order;
    // The queue holds this action, the throwing one and the one pushing 2. Running this one pushes
    // 1 and adds the action for 3 at the back, so one frame gives 1, 2, 3, with the exception
    // logged in between.
    MainThreadDispatcher::Enqueue([&] {
        order.push_back(1);
        MainThreadDispatcher::Enqueue([&] { order.push_back(3); });
    });
    MainThreadDispatcher::Enqueue([] { throw std::runtime_error("boom"); });
    MainThreadDispatcher::Enqueue([&] { order.push_back(2); });
    Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(Logged("[TarvoSDK] dispatch error: boom"));
}

TEST_F(Dispatcher, BlockingFromAnotherThreadWaitsForTheFrame) {
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    bool result = false;
    std::thread host([&] {
        result = MainThreadDispatcher::TryEnqueueBlocking([&] { ranOn = std::this_thread::get_id(); }, 5000);
        done = true;
    });
    while (!done) Frame();
    host.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(Dispatcher, ATimedOutBlockingCallIsNeverRunLate) {
    MainThreadDispatcher::Configure("TarvoSdkDispatcher", "[TarvoSDK]");
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    bool ran = false;
    bool result = true;
    // No frame runs while the host waits: the loop is suspended.
    std::thread([&] { result = MainThreadDispatcher::TryEnqueueBlocking([&] { ran = true; }, 30); }).join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(Logged("[TarvoSDK] main-thread dispatch timed out after 30ms (the engine main loop is probably "
                       "paused); the queued work is discarded on resume"));
    // The first frame after the time-out finds the abandoned action and must skip it, because its
    // caller has already been told false.
    Frame();
    EXPECT_FALSE(ran);
}

// Shutting down: a host thread waiting for a frame that will not come is let go at once, and one
// that asks afterwards is refused; neither action runs.
TEST_F(Dispatcher, ClosingReleasesWaitingCallersAndRefusesLaterOnes) {
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    std::atomic<int> ran{0};
    std::atomic<bool> queued{false};
    bool first = true, later = true;
    std::thread host([&] {
        // Set just before the blocking call, so it shows only that the thread has started; the
        // sleep below gives it time to begin waiting.
        queued = true;
        // Ten minutes is far longer than the test should take, so a prompt join shows that Close
        // ended the wait and not the time-out.
        first = MainThreadDispatcher::TryEnqueueBlocking([&] { ++ran; }, 600000);
        later = MainThreadDispatcher::TryEnqueueBlocking([&] { ++ran; }, 600000);
    });
    while (!queued) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the host is waiting by now
    MainThreadDispatcher::Close();
    host.join();
    EXPECT_FALSE(first);
    EXPECT_FALSE(later);
    Frame();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(Logged("[Dispatch] main-thread dispatch abandoned: the main loop has stopped"));
    EXPECT_TRUE(Logged("[Dispatch] main-thread dispatch refused: the main loop has stopped"));
    // Stop followed by a new initialisation opens the dispatcher again. The counter then goes from
    // 0 to 1, so the two earlier actions stay dropped.
    MainThreadDispatcher::Stop();
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    std::atomic<bool> done{false};
    bool again = false;
    std::thread next([&] {
        again = MainThreadDispatcher::TryEnqueueBlocking([&] { ++ran; }, 5000);
        done = true;
    });
    while (!done) Frame();
    next.join();
    EXPECT_TRUE(again);
    EXPECT_EQ(ran, 1);
}

TEST_F(Dispatcher, AnExceptionOfBlockedWorkReachesTheCallerAsItsInnerError) {
    ASSERT_TRUE(MainThreadDispatcher::InitializeOnMainThread());
    std::string caught;
    std::atomic<bool> done{false};
    std::thread host([&] {
        try {
            MainThreadDispatcher::TryEnqueueBlocking([] { throw std::runtime_error("provider broke"); }, 5000);
        } catch (const MainThreadDispatcher::DispatchError& e) {
            // The DispatchError wraps the action's own exception. Rethrowing the nested one gets
            // at the original message; if nothing were nested, caught would stay empty and the
            // test would fail.
            try {
                std::rethrow_if_nested(e);
            } catch (const std::runtime_error& inner) {
                caught = inner.what();
            }
        }
        done = true;
    });
    while (!done) Frame();
    host.join();
    EXPECT_EQ(caught, "provider broke");
}

}  // namespace
}  // namespace lumo::test
