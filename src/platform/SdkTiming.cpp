/*
 * Holds the shared time-out settings and the clock. The steady clock's zero point is arbitrary, so
 * only differences between NowMs readings mean anything.
 */
#include "platform/SdkTiming.h"

#include <chrono>

namespace lumo::TarvoSDK {

SdkTiming& SdkTiming::Current() {
    static SdkTiming t;
    return t;
}

int64_t SdkTiming::NowMs() {
    if (Current().nowMs) return Current().nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SdkTiming::ResetForTests() { Current() = SdkTiming(); }

}  // namespace lumo::TarvoSDK
