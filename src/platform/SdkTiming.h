#pragma once
#include <cstdint>
#include <functional>

#include "engine/dispatch/MainThreadDispatcher.h"

namespace lumo::TarvoSDK {

// The SDK package's time-outs and its real-time clock (unaffected by the game's time scale).
// Tests shorten the time-outs and drive the clock; set them before any host thread runs.
struct SdkTiming {
    int dispatchTimeoutMs = MainThreadDispatcher::MainThreadDispatchTimeoutMs;
    int configTimeoutMs = 30000;
    int configRetryMs = 2000;
    int redeemTimeoutMs = 60000;
    // Milliseconds of real time; null means the steady clock.
    std::function<int64_t()> nowMs;

    static SdkTiming& Current();
    static int64_t NowMs();
    static void ResetForTests();
};

}  // namespace lumo::TarvoSDK
