/*
 * Keeps one clock in a function-local static, which Advance steps and the getters read without a
 * lock. Deltas and totals therefore hold still between two Advance calls, while a new time scale
 * shows at once.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <string>

#include "shared/Log.h"

namespace lumo::Time {
namespace {

struct Clock {
    float dt = 0;
    float unscaledDt = 0;
    // Accumulated in double so that long sessions keep sub-millisecond resolution.
    double time = 0;
    double unscaledTime = 0;
    float scale = 1;
    int64_t frames = 0;
};

Clock& C() {
    static Clock c;
    return c;
}

}  // namespace

float DeltaTime() { return C().dt; }
float UnscaledDeltaTime() { return C().unscaledDt; }
float TimeSinceStart() { return static_cast<float>(C().time); }
float UnscaledTime() { return static_cast<float>(C().unscaledTime); }
float TimeScale() { return C().scale; }
int64_t FrameCount() { return C().frames; }

void SetTimeScale(float s) {
    if (!std::isfinite(s) || s < 0) {
        Log::Warning("[Time] time scale " + std::to_string(s) + " refused; using 0");
        s = 0;
    }
    C().scale = s;
}

void Advance(float realSeconds) {
    Clock& c = C();
    if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
    c.unscaledDt = realSeconds;
    // The current scale applies to the whole frame: 0.5 real seconds at scale 2 add 1 scaled
    // second. At scale 0 scaled time stands still, but real time and the frame count go on.
    c.dt = realSeconds * c.scale;
    c.unscaledTime += realSeconds;
    c.time += c.dt;
    ++c.frames;
}

void ResetForTests() { C() = Clock{}; }

}  // namespace lumo::Time
