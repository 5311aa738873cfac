/*
 * Keeps the pause flag and applies it whenever a scale is written to Time.
 */
#include "engine/core/GameClock.h"

#include "engine/core/Time.h"

namespace lumo::GameClock {
namespace {

bool& PausedFlag() {
    static bool paused = false;
    return paused;
}

}  // namespace

bool Paused() { return PausedFlag(); }

void SetPaused(bool paused) { PausedFlag() = paused; }

void SetScale(float scale) { Time::SetTimeScale(PausedFlag() ? 0.0f : scale); }

void Resume() {
    // Cleared first, because SetScale would otherwise write 0.
    PausedFlag() = false;
    SetScale(1);
}

void Stop() { Resume(); }

}  // namespace lumo::GameClock
