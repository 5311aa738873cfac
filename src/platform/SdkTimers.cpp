/*
 * Keeps pending callbacks in an unsorted list that the dispatcher's frame polls. After stores a
 * deadline and hooks Poll into the frame on first use. Poll then takes out and runs the earliest
 * due timer, over and over, until none is due.
 */
#include "platform/SdkTimers.h"

#include <algorithm>
#include <vector>

#include "engine/dispatch/MainThreadDispatcher.h"
#include "platform/SdkTiming.h"

namespace lumo::TarvoSDK::SdkTimers {
namespace {

struct Timer {
    Id id;
    int64_t dueMs;
    std::function<void()> callback;
};

struct State {
    std::vector<Timer> timers;
    Id lastId = 0;
    bool hooked = false;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

Id After(int64_t delayMs, std::function<void()> callback) {
    State& s = S();
    if (!s.hooked) {
        MainThreadDispatcher::Frame().Add([] { Poll(); });
        s.hooked = true;
    }
    // Ids start at 1, so 0 can stand for no timer.
    s.timers.push_back({++s.lastId, SdkTiming::NowMs() + delayMs, std::move(callback)});
    return s.lastId;
}

void Cancel(Id id) {
    auto& t = S().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [id](const Timer& x) { return x.id == id; }), t.end());
}

bool IsPending(Id id) {
    const auto& t = S().timers;
    return std::any_of(t.begin(), t.end(), [id](const Timer& x) { return x.id == id; });
}

void Poll() {
    for (;;) {
        auto& t = S().timers;
        // Read again on each pass, so a zero-delay timer added by a callback runs within this same
        // Poll.
        const int64_t now = SdkTiming::NowMs();
        auto due = t.end();
        // On equal deadlines the earlier added wins: at 30, deadlines 50, 20, 20 pick the second
        // entry.
        for (auto it = t.begin(); it != t.end(); ++it)
            if (it->dueMs <= now && (due == t.end() || it->dueMs < due->dueMs)) due = it;
        if (due == t.end()) return;
        // Taken out before it runs: a callback may schedule or cancel timers.
        std::function<void()> callback = std::move(due->callback);
        t.erase(due);
        if (callback) callback();
    }
}

void Stop() { S() = State(); }

}  // namespace lumo::TarvoSDK::SdkTimers
