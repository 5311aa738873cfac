#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PlatformFixture.h"
#include "platform/EventProxy.h"
#include "platform/LumoVeldrixSnapshotProvider.h"
#include "platform/SdkPayload.h"
#include "platform/SnapshotProxy.h"

namespace lumo::test {
namespace {

using Stress = PlatformTest;

// Host threads raise events and make snapshot calls while the main loop runs, stalls (as in the
// background) and resumes. Built for ThreadSanitizer; in every build it checks that each event
// arrives once and in per-thread order.
TEST_F(Stress, HostThreadsAgainstARunningPausingLoop) {
    SdkTiming::Current().dispatchTimeoutMs = 5;
    SaveManager::Load();
    ASSERT_TRUE(TarvoSdkBridge::Initialize("{}"));
    SdkAccount::SetReady("u1", "Pilot");  // snapshots are built for a signed-in account only
    constexpr int Threads = 4;
    constexpr int EventsPerThread = 400;
    struct Counter : SdkEventHandler {
        std::vector<int> lastSeen = std::vector<int>(Threads, -1);
        int total = 0;
        bool ordered = true;
        void OnSdkEvent(const std::string& name, const std::string& payload) override {
            if (name != "SdkLog") return;
            const JsonMap m = SdkPayload::Parse(payload);
            const auto t = static_cast<size_t>(m.Find("t")->AsInt());
            const int n = static_cast<int>(m.Find("n")->AsInt());
            ordered = ordered && n == lastSeen[t] + 1;
            lastSeen[t] = n;
            ++total;
        }
    } counter;
    TarvoSdkBridge::AddHandler(&counter);

    struct Probe : LumoVeldrixSnapshotProvider {
        std::atomic<int>* applied;
        void ApplySnapshot(const std::string& json) override {
            ++*applied;
            LumoVeldrixSnapshotProvider::ApplySnapshot(json);
        }
    };
    std::atomic<int> applied{0};
    auto provider = std::make_shared<Probe>();
    provider->applied = &applied;
    SnapshotProxy proxy(provider);
    auto listener = FakeHost::S().listener;
    ASSERT_TRUE(listener);

    std::atomic<int> builds{0}, timeouts{0}, applyAnswers{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < Threads; ++t) {
        hosts.emplace_back([&, t] {
            for (int n = 0; n < EventsPerThread; ++n) {
                listener->onGameEvent("SdkLog", Json::Object("t", t, "n", n));
                if (n % 20 == 0) {
                    try {
                        const std::string snap = proxy.buildSnapshot();
                        ++builds;
                        if (proxy.tryApplySnapshot(snap, snap)) ++applyAnswers;
                        proxy.hasPersistableData(snap);
                    } catch (const InteropError&) {
                        ++timeouts;
                    }
                }
            }
        });
    }
    // The main loop: runs, stalls for longer than the dispatch time-out, runs again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int frame = 0;
    while (counter.total < Threads * EventsPerThread && std::chrono::steady_clock::now() < end) {
        if (++frame % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(12));
        SaveManager::Data().runsPlayed = frame;  // main-thread state the provider reads
        Frame();
    }
    for (auto& h : hosts) h.join();
    Frame();

    EXPECT_EQ(counter.total, Threads * EventsPerThread);
    EXPECT_TRUE(counter.ordered);
    // A call that answered true applied; one that timed out may have run just before its time-out.
    EXPECT_LE(applyAnswers.load(), applied.load());
    EXPECT_GT(builds.load() + timeouts.load(), 0);
}

}  // namespace
}  // namespace lumo::test
