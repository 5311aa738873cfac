#pragma once
#include <cstdint>

namespace lumo {

// The frame clock. The frame loop calls Advance once per frame with the real elapsed seconds;
// the scaled values follow TimeScale. Tests start clean with ResetForTests().
namespace Time {

float DeltaTime();            // scaled seconds of this frame
float UnscaledDeltaTime();    // real seconds of this frame
float TimeSinceStart();       // scaled seconds since start
float UnscaledTime();         // real seconds since start
float TimeScale();
void SetTimeScale(float s);   // negative or non-finite values become 0 (with a log line)
int64_t FrameCount();         // frames started so far

// Starts a new frame of realSeconds (negative or non-finite count as 0).
void Advance(float realSeconds);
void ResetForTests();

}  // namespace Time
}  // namespace lumo
