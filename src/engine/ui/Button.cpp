/*
 * Sends pointer clicks and direct presses through one check, so onClick stays silent while the
 * button is not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"

namespace lumo {

bool Button::IsInteractable() const { return interactable && IsLive() && CanvasGroup::Of(GetNode()).interactable; }

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::Press() {
    if (IsInteractable()) onClick();
}

}  // namespace lumo
