/*
 * Checks the order in which a background worker runs delayed tasks and what stopping it does to
 * them. Post takes a delay in milliseconds and a task; Stop waits for a task already running and
 * drops the rest.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/desktop/HostWorker.h"

namespace lumo::DesktopSdk {
namespace {

using namespace std::chrono_literals;

TEST(HostWorker, RunsTasksByDueTimeThenByPostingAndWakesForAnEarlierOne) {
    HostWorker w("test");
    std::mutex lock;
    std::vector<int> order;
    const auto push = [&](int v) {
        std::lock_guard<std::mutex> g(lock);
        order.push_back(v);
    };
    // Not due within the test: the two below run only if the worker wakes for them.
    w.Post(60000, [&] { push(3); });
    std::this_thread::sleep_for(10ms);
    // Both are due at once and so overtake the 60-second task; between them the order of posting
    // decides.
    w.Post(0, [&] { push(1); });
    w.Post(0, [&] { push(2); });
    bool both = false;
    for (auto until = std::chrono::steady_clock::now() + 5s; !both && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(1ms);
        std::lock_guard<std::mutex> g(lock);
        both = order.size() >= 2;
    }
    // Stopping first means no task can still be writing when order is read without the lock.
    w.Stop();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(HostWorker, StopWhileWaitingDropsTheQueuedTask) {
    std::atomic<bool> ran{false};
    HostWorker w("test");
    w.Post(10000, [&] { ran = true; });
    // The worker waits until the task is due; Stop drops the task it waits for.
    std::this_thread::sleep_for(20ms);
    w.Stop();
    EXPECT_FALSE(ran);
    EXPECT_EQ(w.Pending(), 0);
    // A stopped worker takes no new tasks, so the count stays at zero.
    w.Post(0, [&] { ran = true; });
    EXPECT_EQ(w.Pending(), 0);
}

TEST(HostWorker, StopLetsTheRunningTaskFinishAndStartsNoOther) {
    std::atomic<bool> started{false}, finished{false}, next{false};
    HostWorker w("test");
    w.Post(0, [&] {
        started = true;
        std::this_thread::sleep_for(50ms);
        finished = true;
    });
    w.Post(0, [&] { next = true; });
    while (!started) std::this_thread::sleep_for(1ms);
    w.Stop();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(next);
}

}  // namespace
}  // namespace lumo::DesktopSdk
