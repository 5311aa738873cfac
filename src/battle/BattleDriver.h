#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "battle/Balance.h"
#include "battle/Battle.h"
#include "shared/Vec2.h"

namespace lumo {

// The per-frame steps every caller of a battle repeats, in the order the battle expects them:
// ease the gun's `aim` towards a target, step the battle with the frame time capped at MaxStep, then
// hand every effect event to a listener in order and clear `fx`.
//
// A frame is Frame(dt, onFx), or EaseAim(dt) and Step(dt, onFx) for a caller that acts on the battle
// in between (items, overdrive): the auto-aim then picks its target before those actions.
//
// The driver keeps a reference to the battle and owns nothing: the battle must outlive it. It does
// not allocate, and it never steps a battle whose dt is 0 or less (a paused game), though it still
// drains the events queued meanwhile. With a recorder, every step is written to it (the recorder
// must outlive the driver too).
class ReplayWriter;

class BattleDriver {
public:
    // Replays store these values.
    enum class AimMode : uint8_t {
        Hold = 0,    // the caller sets `aim` itself
        Target = 1,  // follow aimTarget (a world point, say a finger) at TargetAimRate
        Auto = 2,    // follow the auto-aim's pick at AutoAimRate
    };

    static constexpr float MaxStep = 0.05f;
    static constexpr float AutoAimRate = 9;
    // The player's aim follows the finger faster than the auto-aim turns.
    static constexpr float TargetAimRate = 24;

    explicit BattleDriver(Battle& battle, AimMode mode = AimMode::Hold)
        : b(battle), aimMode(mode), aimTarget{Balance::PlayerX, battle.ViewTop} {}

    Battle& b;
    AimMode aimMode;
    // 0: each frame is one step of its own time (capped at MaxStep). Otherwise frames gather their
    // time and the battle takes whole steps of fixedStep (at most MaxStep of them a frame), so a
    // display at 90 or 120 Hz plays the same battle as one at 60.
    float fixedStep = 0;
    // The world point the gun turns towards; under Auto, the auto-aim's latest pick.
    Vec2 aimTarget;
    // The angle of that point from the gun, as of the last EaseAim.
    float targetAngle = 0;
    // The longest battle step: a frame's dt beyond it steps the battle by maxStep.
    float maxStep = MaxStep;
    ReplayWriter* recorder = nullptr;

    // aim += (a - aim) x clamp01(1 - e^(-k dt)), where a is the angle towards this frame's target.
    void EaseAim(float dt);

    // One Update of min(dt, maxStep) if dt > 0, recorded when there is a recorder.
    void Advance(float dt);

    // Advance(dt); then onFx(const Fx&) for every queued event in order (events a handler adds are
    // handled too), and `fx` is cleared.
    template <typename OnFx>
    void Step(float dt, OnFx&& onFx) {
        Advance(dt);
        for (size_t i = 0; i < b.fx.size(); i++) onFx(static_cast<const Fx&>(b.fx[i]));
        b.fx.clear();
    }
    void Step(float dt) {
        Step(dt, [](const Fx&) {});
    }

    template <typename OnFx>
    void Frame(float dt, OnFx&& onFx) {
        if (fixedStep <= 0) {
            EaseAim(dt);
            Step(dt, onFx);
            return;
        }
        if (dt > 0) gathered = std::min(gathered + dt, MaxStep);
        // A little slack: two 1/120 s frames add up to a hair under 1/60 s in floats.
        bool stepped = false;
        while (gathered >= fixedStep * 0.999f) {
            EaseAim(fixedStep);
            Step(fixedStep, onFx);
            gathered = std::max(0.0f, gathered - fixedStep);
            stepped = true;
        }
        if (!stepped) Step(0, onFx);
    }
    void Frame(float dt) {
        Frame(dt, [](const Fx&) {});
    }

    // The eased aim after dt seconds from `from` towards angle `to` at rate k.
    static float Eased(float from, float to, float k, float dt);

private:
    float gathered = 0;  // frame time not yet stepped, with fixedStep
};

}  // namespace lumo
