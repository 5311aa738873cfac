#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/desktop/HostWorker.h"

namespace lumo::DesktopSdk {
namespace {

using namespace std::chrono_literals;

bool Drained(HostWorker& w) {
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
        if (w.Pending() == 0) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(HostWorker, RunsTasksByDueTimeThenByPostingAndWakesForAnEarlierOne) {
    HostWorker w("test");
    std::vector<int> order;
    w.Post(40, [&] { order.push_back(3); });
    // The worker is waiting for the task above when these arrive.
    std::this_thread::sleep_for(10ms);
    w.Post(0, [&] { order.push_back(1); });
    w.Post(0, [&] { order.push_back(2); });
    ASSERT_TRUE(Drained(w));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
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
