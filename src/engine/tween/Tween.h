#pragma once
#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace lumo {

enum class LoopType { Restart, Yoyo };

// A handle to one running tween of the pool (Tweens). Handles are small values; a handle whose
// tween has finished or was killed is inactive and every call on it does nothing. Setters return
// the handle so a tween reads as one statement:
//   Tweens::Scale(node, {1, 1, 1}, 0.16f).SetEase(Ease::OutBack).SetUnscaled();
class Tween {
public:
    Tween() = default;
    bool IsActive() const;

    Tween& SetEase(Ease e, float amplitude = 0, float period = 0);
    // Seconds before the tween starts; the start value is read when it starts.
    Tween& SetDelay(float seconds);
    // count -1 loops forever; Yoyo plays every second loop backwards.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Runs on unscaled time (independent of Time's scale) when true.
    Tween& SetUnscaled(bool unscaled = true);
    Tween& OnStart(std::function<void()> f);
    Tween& OnComplete(std::function<void()> f);
    // Stops it where it is (complete: jumps to the end value and runs OnComplete first).
    void Kill(bool complete = false);

    uint32_t Index() const { return index; }

private:
    friend struct TweenAccess;
    Tween(uint32_t i, uint32_t g) : index(i), generation(g) {}
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
};

// A timeline of tweens and callbacks, played as one (no loops). Append places a tween after
// everything so far (after its own delay), Join at the start of the last appended one, Insert at
// a time; intervals and callbacks likewise. Tweens added to a sequence are driven by it on the
// sequence's clock (its unscaled flag, not theirs); their eases, loops (a forever loop counts as
// one) and callbacks on start and completion still apply.
class Sequence {
public:
    Sequence() = default;
    bool IsActive() const;

    Sequence& Append(Tween t);
    Sequence& Join(Tween t);
    Sequence& Insert(float at, Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> f);
    Sequence& InsertCallback(float at, std::function<void()> f);
    Sequence& SetUnscaled(bool unscaled = true);
    Sequence& SetDelay(float seconds);
    Sequence& OnComplete(std::function<void()> f);
    // Kills the sequence and the tweens it drives (complete: everything jumps to its end).
    void Kill(bool complete = false);
    float Duration() const;

private:
    friend struct TweenAccess;
    Sequence(uint32_t i, uint32_t g) : index(i), generation(g) {}
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
};

}  // namespace lumo
