#pragma once
#include <functional>

#include "engine/ui/PointerTarget.h"
#include "shared/Vec2.h"

namespace lumo {

// Turns a finger on the full-screen "Pad" image into positions in canvas units from the pad's
// bottom-left corner. Each event is raised only if someone listens.
class TouchPad : public PointerTarget {
public:
    std::function<void(Vec2)> Down;
    std::function<void(Vec2)> Drag;
    std::function<void()> Up;

    unsigned Wants() const override { return PointerTarget::Down | PointerTarget::Up | PointerTarget::Drag; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    // The pad-local position of a screen point (pixels, origin bottom-left).
    Vec2 Local(Vec2 screen) const;
};

}  // namespace lumo
