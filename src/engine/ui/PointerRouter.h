#pragma once
#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/ui/PointerTarget.h"

namespace lumo {

// The UI input dispatcher: each frame turns this frame's pointer events (Input) into down, drag,
// up and click on the topmost graphic that catches input (Canvas::RaycastAll). Mouse and touches
// are alike; one pointer at a time: the first finger down owns the UI until it lifts, and other
// fingers are ignored. Down goes to the nearest object wanting Down (else Click); a drag starts
// once the pointer has moved DragThreshold pixels and is captured by the object wanting Drag
// found at the press, which keeps receiving it wherever the pointer goes; up goes to the press
// object; click follows when the release hits the same click object and no other object took
// the drag. One router at a time receives input (the most recently enabled live one).
class PointerRouter : public Component {
public:
    float dragThreshold = 10;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static PointerRouter* Current();
    // Routes one pointer event now (Update does this for the frame's Input events).
    void Process(const PointerEvent& e);
    // Drops every reference to n (its pointer target is going away).
    static void Forget(const Node* n);

    // The nearest object from n upwards with a PointerTarget wanting kind, or null.
    static Node* FindTarget(Node* n, PointerTarget::Kind kind);
    static void Send(Node* target, PointerTarget::Kind kind, const PointerEventData& e, bool beginDrag = false,
                     bool endDrag = false);

private:
    int active = -1;
    PointerEventData data;
    Node* pressTarget = nullptr;
    Node* clickTarget = nullptr;
    Node* dragTarget = nullptr;
    void Reset();
};

}  // namespace lumo
