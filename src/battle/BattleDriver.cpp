/*
 * Turns the gun smoothly towards its target and advances the battle by one capped step.
 */
#include "battle/BattleDriver.h"

#include <cmath>

#include "battle/AutoPilot.h"
#include "battle/ReplayWriter.h"
#include "shared/MathUtil.h"

namespace lumo {

float BattleDriver::Eased(float from, float to, float k, float dt) {
    const float keep = static_cast<float>(std::exp(static_cast<double>(-k * dt)));
    return Lerp(from, to, 1 - keep);
}

void BattleDriver::EaseAim(float dt) {
    // In Hold mode targetAngle is not refreshed, which is why Advance records b.aim itself then.
    if (dt <= 0 || aimMode == AimMode::Hold) return;
    const bool autoAim = aimMode == AimMode::Auto;
    if (autoAim) aimTarget = AutoPilot::Pick(b, b.time);
    targetAngle = AutoPilot::AngleTo(b, aimTarget);
    b.aim = Eased(b.aim, targetAngle, autoAim ? AutoAimRate : TargetAimRate, dt);
}

void BattleDriver::Advance(float dt) {
    if (!(dt > 0)) return;
    // Recorded before the update, with the uncapped dt; AfterStep then sees the result.
    if (recorder) recorder->Step(dt, aimMode == AimMode::Hold ? b.aim : targetAngle);
    b.Update(std::min(dt, maxStep));
    if (recorder) recorder->AfterStep(b);
}

}  // namespace lumo
