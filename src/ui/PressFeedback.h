#pragma once
#include "engine/ui/PointerTarget.h"

namespace lumo {

// The press animation of every kit button, on unscaled time so it plays while the game is paused:
// pointer down squeezes the object to 0.93 over 0.06 s, pointer up brings it back to 1 over 0.1 s
// (each stops the object's running tweens first); a click plays "click".
class PressFeedback : public PointerTarget {
public:
    static constexpr float PressedScale = 0.93f;
    static constexpr float PressSeconds = 0.06f;
    static constexpr float ReleaseSeconds = 0.1f;

    unsigned Wants() const override { return Down | Up | Click; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;
    void OnTargetDestroy() override;
};

}  // namespace lumo
