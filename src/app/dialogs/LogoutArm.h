#pragma once

namespace lumo {

// The settings dialog's two-tap sign-out: the first tap arms it, a second within Window seconds
// (unscaled time) signs out. A tap after the window has passed only arms it again.
struct LogoutArm {
    static constexpr float Window = 3;
    // Counts as armed long ago, so the first tap of a dialog never signs out.
    float armedAt = -10;

    // True when this tap signs out; false when it (re)arms the button.
    bool Tap(float now) {
        if (now - armedAt > Window) {
            armedAt = now;
            return false;
        }
        return true;
    }
};

}  // namespace lumo
