#include "app/screens/TouchPad.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace lumo {

Vec2 TouchPad::Local(Vec2 screen) const {
    const Canvas* canvas = Canvas::Of(GetNode());
    if (!canvas) return {};
    // The pad bleeds over the whole canvas, so its corner is the canvas's corner.
    const Vec2 c = canvas->ScreenToCanvas(screen);
    const Vec2 size = canvas->Size();
    return {c.x + size.x / 2, c.y + size.y / 2};
}

void TouchPad::OnPointerDown(const PointerEventData& e) {
    if (Down) Down(Local(e.position));
}

void TouchPad::OnDrag(const PointerEventData& e) {
    if (Drag) Drag(Local(e.position));
}

void TouchPad::OnPointerUp(const PointerEventData&) {
    if (Up) Up();
}

}  // namespace lumo
