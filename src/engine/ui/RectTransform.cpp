/*
 * Derives each rect from its parent's and writes the node's local position. Setters only store a
 * changed value and raise dirty; Layout does the arithmetic later on its way down the tree, or
 * GetRect does it on demand. Each rect is expressed around its own pivot, so it can be passed
 * straight to the children's Layout.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"

namespace lumo {

RectTransform* RectOf(const Node* n) { return n ? n->GetComponent<RectTransform>() : nullptr; }

// Looks at the direct parent only: a plain node in between makes this object lay out as a root.
RectTransform* RectTransform::ParentRect() const {
    Node* n = GetNode();
    return n ? RectOf(n->Parent()) : nullptr;
}

// Flags this node alone; Layout recomputes a clean child when the rect handed down differs from
// its lastParent.
void RectTransform::MarkDirty() { dirty = true; }

void RectTransform::SetAnchorMin(Vec2 v) {
    if (anchorMin == v) return;
    anchorMin = v;
    MarkDirty();
}
void RectTransform::SetAnchorMax(Vec2 v) {
    if (anchorMax == v) return;
    anchorMax = v;
    MarkDirty();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}
void RectTransform::SetPivot(Vec2 v) {
    if (pivot == v) return;
    pivot = v;
    MarkDirty();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    if (anchoredPosition == v) return;
    anchoredPosition = v;
    MarkDirty();
}
void RectTransform::SetSizeDelta(Vec2 v) {
    if (sizeDelta == v) return;
    sizeDelta = v;
    MarkDirty();
}

Vec2 RectTransform::OffsetMin() const {
    // With position 10, size delta 100 and pivot 0.25, the offsets are 10 - 25 = -15 and 10 + 75 =
    // 85.
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}
Vec2 RectTransform::OffsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

// Moving one edge keeps the other where it is.
void RectTransform::SetOffsetMin(Vec2 v) {
    // Taken before the setters change OffsetMin. With pivot 0.5 and offsets -50..50, a new minimum
    // of -30 gives d = 20, size 80 and position 10, so the maximum stays 50.
    const Vec2 d = v - OffsetMin();
    SetSizeDelta(sizeDelta - d);
    SetAnchoredPosition(anchoredPosition + Vec2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)});
}
void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 d = v - OffsetMax();
    SetSizeDelta(sizeDelta + d);
    SetAnchoredPosition(anchoredPosition + Vec2{d.x * pivot.x, d.y * pivot.y});
}

Rect RectTransform::GetRect() {
    if (dirty) {
        // Outside a canvas pass: lay out against the parent's current rect.
        if (RectTransform* p = ParentRect()) {
            // The parent's GetRect resolves its own dirty state first, so the recursion settles
            // dirty ancestors from the top.
            Layout(p->GetRect(), false);
        } else {
            Layout({0, 0, 0, 0}, false);
        }
    }
    return rect;
}

void RectTransform::Layout(const Rect& parent, bool force) {
    if (dirty || force || !(parent == lastParent)) {
        lastParent = parent;
        // Parent x -50, width 100, anchors 0 and 1, size delta -20, pivot 0.5: anchors fall at -50
        // and 50, offsets are 10 and -10, so x0 = -40, w = 80 and local x = 0.
        const float ax0 = parent.x + anchorMin.x * parent.width, ay0 = parent.y + anchorMin.y * parent.height;
        const float ax1 = parent.x + anchorMax.x * parent.width, ay1 = parent.y + anchorMax.y * parent.height;
        const Vec2 o0 = OffsetMin(), o1 = OffsetMax();
        const float x0 = ax0 + o0.x, y0 = ay0 + o0.y;
        const float w = ax1 + o1.x - x0, h = ay1 + o1.y - y0;
        rect = {-pivot.x * w, -pivot.y * h, w, h};
        if (ParentRect()) {
            Node* n = GetNode();
            n->localPosition.x = x0 + pivot.x * w;
            n->localPosition.y = y0 + pivot.y * h;
        }
        dirty = false;
    }
    // Runs even when this rect was current, because a dirty descendant leaves no mark on its
    // ancestors.
    Node* n = GetNode();
    for (int i = 0; i < n->ChildCount(); ++i) {
        Node* c = n->Child(i);
        if (RectTransform* r = RectOf(c)) r->Layout(rect, false);
    }
}

}  // namespace lumo
