/*
 * Squeezes and releases a pressed object with scale tweens, stopping the running ones before each
 * new tween so that press and release do not compete.
 */
#include "ui/PressFeedback.h"

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "ui/Ui.h"

namespace lumo {

void PressFeedback::OnPointerDown(const PointerEventData&) {
    Tweens::Kill(GetNode());
    Tweens::Scale(GetNode(), {PressedScale, PressedScale, 1}, PressSeconds).SetUnscaled();
}

void PressFeedback::OnPointerUp(const PointerEventData&) {
    Tweens::Kill(GetNode());
    Tweens::Scale(GetNode(), {1, 1, 1}, ReleaseSeconds).SetUnscaled();
}

void PressFeedback::OnPointerClick(const PointerEventData&) { Ui::PlaySound("click"); }

// Stops the tweens so that none outlives its node.
void PressFeedback::OnTargetDestroy() { Tweens::Kill(GetNode()); }

}  // namespace lumo
