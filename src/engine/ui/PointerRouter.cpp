/*
 * Turns one pointer's events into calls on PointerTarget components. Update hands the frame's
 * events to Process, which resolves the press, click and drag nodes once, on the down, and reuses
 * them for later events through Send. The nodes are raw pointers, so PointerTarget::OnDestroy has
 * Forget clear them in every enabled router, and Process rechecks them before a move or an up. An
 * up ends in Reset, which lets the next pointer in.
 */
#include "engine/ui/PointerRouter.h"

#include <algorithm>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextField.h"

namespace lumo {
namespace {

std::vector<PointerRouter*>& Routers() {
    static std::vector<PointerRouter*> v;
    return v;
}

bool InScene(const Node* n) { return n && !n->IsDestroyed(); }

}  // namespace

void PointerRouter::OnEnable() {
    auto& v = Routers();
    // Erasing first keeps one entry per router and moves a re-enabled one to the back, where
    // Current looks.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
}

void PointerRouter::OnDisable() {
    auto& v = Routers();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Forget reaches only listed routers, so one that leaves the list must hold no node pointers.
    Reset();
}

PointerRouter* PointerRouter::Current() { return Routers().empty() ? nullptr : Routers().back(); }

void PointerRouter::Reset() {
    // -1 means no pointer is down; ids start at 0, so Process tests for a press with active >= 0.
    active = -1;
    pressTarget = clickTarget = dragTarget = nullptr;
    data = {};
}

void PointerTarget::OnDestroy() {
    // Clears the router's references before the subclass hook runs; OnDestroy is final, so no
    // subclass can skip this.
    PointerRouter::Forget(GetNode());
    OnTargetDestroy();
}

void PointerRouter::Forget(const Node* n) {
    for (PointerRouter* r : Routers()) {
        if (r->pressTarget == n) r->pressTarget = nullptr;
        if (r->clickTarget == n) r->clickTarget = nullptr;
        if (r->dragTarget == n) r->dragTarget = nullptr;
        // data carries its own copy of the press node for handlers, so it is cleared separately.
        if (r->data.pressTarget == n) r->data.pressTarget = nullptr;
    }
}

Node* PointerRouter::FindTarget(Node* n, PointerTarget::Kind kind) {
    for (; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            auto* t = dynamic_cast<PointerTarget*>(c.get());
            if (t && t->IsLive() && (t->Wants() & kind)) return n;
        }
        // Tested after the node's own components, so a target on the canvas object itself can
        // still be found, but nothing above it.
        if (n->GetComponent<Canvas>()) return nullptr;
    }
    return nullptr;
}

void PointerRouter::Send(Node* target, PointerTarget::Kind kind, const PointerEventData& e, bool beginDrag,
                         bool endDrag) {
    if (!InScene(target)) return;
    // Index loop: a handler may add components.
    for (size_t i = 0; i < target->Components().size(); ++i) {
        auto* t = dynamic_cast<PointerTarget*>(target->Components()[i].get());
        if (!t || !t->IsLive() || !(t->Wants() & kind)) continue;
        switch (kind) {
            case PointerTarget::Down: t->OnPointerDown(e); break;
            case PointerTarget::Up: t->OnPointerUp(e); break;
            case PointerTarget::Click: t->OnPointerClick(e); break;
            case PointerTarget::Drag:
                if (beginDrag) {
                    t->OnBeginDrag(e);
                } else if (endDrag) {
                    t->OnEndDrag(e);
                } else {
                    t->OnDrag(e);
                }
                break;
        }
        // A handler may destroy the node; its remaining components then get nothing.
        if (!InScene(target)) return;
    }
}

void PointerRouter::Process(const PointerEvent& ev) {
    const PointerPhase ph = ev.phase;
    const int id = ev.id;
    const Vec2 screen = ev.screen;
    if (ph == PointerPhase::Down) {
        if (active >= 0) return;  // the first pointer wins
        Graphic* hit = Canvas::RaycastAll(screen);
        active = id;
        data = {};
        data.pointerId = id;
        data.position = data.pressPosition = screen;
        Node* hitNode = hit ? hit->GetNode() : nullptr;
        clickTarget = FindTarget(hitNode, PointerTarget::Click);
        pressTarget = FindTarget(hitNode, PointerTarget::Down);
        // An object wanting Click but not Down still becomes the pressed one: Pressed reports it
        // and it can receive Up, while Send filters the Down out.
        if (!pressTarget) pressTarget = clickTarget;
        dragTarget = FindTarget(hitNode, PointerTarget::Drag);
        data.pressTarget = pressTarget;
        // A press elsewhere, empty space included, ends text focus before any Down handler runs.
        if (TextField* f = TextField::Focused(); f && f->GetNode() != pressTarget && f->GetNode() != clickTarget)
            f->Blur();
        Send(pressTarget, PointerTarget::Down, data);
        return;
    }
    if (id != active) return;
    // Must come before position is overwritten, as it is the step from the previous event.
    data.delta = screen - data.position;
    data.position = screen;
    // Handlers of earlier events may have destroyed these nodes.
    if (!InScene(pressTarget)) pressTarget = nullptr;
    if (!InScene(clickTarget)) clickTarget = nullptr;
    if (!InScene(dragTarget)) dragTarget = nullptr;
    if (ph == PointerPhase::Move) {
        // Distance is taken from the press point, not the last event, so slow movement adds up:
        // pressed at (100,100), a move to (106,108) is 10 pixels away and starts a drag at the
        // default threshold.
        if (!data.dragging && dragTarget &&
            (screen - data.pressPosition).Magnitude() >= dragThreshold) {
            data.dragging = true;
            Send(dragTarget, PointerTarget::Drag, data, true);
            // When one object owns both press and drag, the press survives and a click can still
            // follow.
            if (dragTarget != pressTarget) {
                // Another object took the drag: the press ends here, without a click.
                Send(pressTarget, PointerTarget::Up, data);
                pressTarget = nullptr;
                clickTarget = nullptr;
            }
        }
        // The move that starts a drag also falls through to here, so OnBeginDrag is followed by
        // OnDrag for the same event.
        if (data.dragging) Send(dragTarget, PointerTarget::Drag, data);
        return;
    }
    // Up.
    if (data.dragging) Send(dragTarget, PointerTarget::Drag, data, false, true);
    Send(pressTarget, PointerTarget::Up, data);
    if (clickTarget) {
        Graphic* hit = Canvas::RaycastAll(screen);
        // Climbing from the new hit lets a release over a different child graphic of the same
        // clickable object still count as a click.
        Node* over = FindTarget(hit ? hit->GetNode() : nullptr, PointerTarget::Click);
        if (over == clickTarget) Send(clickTarget, PointerTarget::Click, data);
    }
    Reset();
}

void PointerRouter::Update() {
    if (Current() != this) return;
    for (const PointerEvent& e : Input::PointerEvents()) Process(e);
}

}  // namespace lumo
