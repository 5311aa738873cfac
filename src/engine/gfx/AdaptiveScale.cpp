#include "engine/gfx/AdaptiveScale.h"

#include <algorithm>
#include <cmath>

namespace lumo {

AdaptiveScale::AdaptiveScale(Settings s) : settings(s), scale(0) {
    settings.ceiling = std::clamp(settings.ceiling, 0.01f, 1.0f);
    settings.floor = std::clamp(settings.floor, 0.01f, settings.ceiling);
    if (!(settings.budget > 0)) settings.budget = 1.0f / 60.0f;
    scale = std::clamp(settings.start, settings.floor, settings.ceiling);
}

void AdaptiveScale::SetScale(float s) {
    s = std::clamp(s, settings.floor, settings.ceiling);
    if (s == scale) return;
    scale = s;
    ++changes;
    // The frames measured at the old scale say nothing about the new one.
    count = 0;
}

float AdaptiveScale::Step(float seconds, bool paceOnly) {
    ++frame;
    if (!std::isfinite(seconds) || seconds < 0) return scale;
    costs[static_cast<size_t>(count++)] = seconds;
    if (count < Window) return scale;
    count = 0;
    std::array<float, Window> sorted = costs;
    std::sort(sorted.begin(), sorted.end());
    median = sorted[Window / 2];
    const float slow = sorted[Window * 9 / 10];
    const float budget = settings.budget;

    if (median > budget * MissShare) {
        lastMiss = frame;
        missScale = scale;
        if (lastRaise >= 0 && frame - lastRaise <= 2 * Window) {
            // The raise just made did not fit: back to where it came from, and a longer wait
            // before that scale is tried again.
            hold = std::min(MaxHold, hold * 2);
            lastRaise = -1;
            SetScale(beforeRaise);
            return scale;
        }
        lastRaise = -1;
        // The cost goes roughly with the pixels, the square of the scale.
        const float factor = std::clamp(std::sqrt(budget * AimShare / median), 0.6f, 0.92f);
        SetScale(scale * factor);
        return scale;
    }
    const float next = std::min(settings.ceiling, scale * RaiseStep);
    // Below the last scale that missed a raise is free; that scale itself waits out the hold.
    const bool held = lastMiss >= 0 && next >= missScale * 0.999f && frame - lastMiss < hold;
    const bool headroom = slow < budget * HeadroomShare;
    if (scale < settings.ceiling && !held && (headroom || paceOnly)) {
        lastRaise = frame;
        beforeRaise = scale;
        SetScale(next);
    }
    return scale;
}

}  // namespace lumo
