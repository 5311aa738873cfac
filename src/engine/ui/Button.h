#pragma once
#include "engine/ui/PointerTarget.h"
#include "shared/Event.h"

namespace lumo {

// A clickable object: onClick is raised on a click while the button is interactable (its own
// flag and every CanvasGroup above it). It has no built-in colour transition; the object needs a
// graphic that catches the pointer (its own or a child's) to be hit.
class Button : public PointerTarget {
public:
    bool interactable = true;
    Event<> onClick;

    unsigned Wants() const override { return Down | Up | Click; }
    bool IsInteractable() const;
    void OnPointerClick(const PointerEventData&) override;
    // A click as the pointer would give it (the script driver's tap ends here too).
    void Press();
};

}  // namespace lumo
