#pragma once
#include "engine/core/Component.h"
#include "shared/Vec2.h"

namespace lumo {

class Node;

struct PointerEventData {
    int pointerId = 0;        // 0 the mouse, 1.. touches
    Vec2 position;            // screen pixels, origin bottom-left
    Vec2 pressPosition;
    Vec2 delta;               // since the previous event of this pointer
    Node* pressTarget = nullptr;
    bool dragging = false;
};

// A component that takes pointer events. The router sends an event to every PointerTarget on
// the first object, from the hit graphic's object up through its ancestors, that has one
// wanting that kind of event. When a target goes away mid-press the router forgets it, so
// subclasses release their own resources in OnTargetDestroy instead of OnDestroy.
class PointerTarget : public Component {
public:
    void OnDestroy() final;
    virtual void OnTargetDestroy() {}

    enum Kind : unsigned { Down = 1, Up = 2, Click = 4, Drag = 8 };
    virtual unsigned Wants() const = 0;

    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace lumo
