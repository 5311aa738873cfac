#pragma once
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "shared/Vec2.h"

namespace lumo {

class Node;

// The layout of a UI object inside its parent's rect: anchors (min/max, fractions of the parent
// rect), pivot (fraction of its own rect), anchored position (pivot relative to the anchor
// reference point) and size delta (size minus the anchors' span). The layout writes the node's
// localPosition (the pivot in the parent's pivot space) unless the parent has no rect (a canvas
// root places itself); the node's localScale and rotation stay the caller's. Values change only through setters, which mark the subtree for a new layout; the
// canvas recomputes marked subtrees before drawing and before pointer hit-testing.
class RectTransform : public Component {
public:
    using ListedKind = RectTransform;
    Vec2 AnchorMin() const { return anchorMin; }
    Vec2 AnchorMax() const { return anchorMax; }
    Vec2 Pivot() const { return pivot; }
    Vec2 AnchoredPosition() const { return anchoredPosition; }
    Vec2 SizeDelta() const { return sizeDelta; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    // Edges relative to the anchors: offsetMin = lower-left corner minus the anchor minimum point.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // The computed rect in this object's own space (origin at the pivot) and its size.
    Rect GetRect();
    Vec2 Size() {
        const Rect r = GetRect();
        return {r.width, r.height};
    }

    // Marks this subtree for a new layout (the setters call it; so does re-parenting code).
    void MarkDirty();
    // Recomputes this rect from parentRect (the parent's rect in its own pivot space) and writes
    // localPosition; children follow. Called by the canvas; cheap when nothing is dirty.
    void Layout(const Rect& parentRect, bool force);

    // The RectTransform of node's parent, or null.
    RectTransform* ParentRect() const;

    void OnEnable() override { MarkDirty(); }

private:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    Rect rect{-50, -50, 100, 100};
    Rect lastParent{0, 0, -1, -1};
    bool dirty = true;
};

// The RectTransform on n, or null.
RectTransform* RectOf(const Node* n);

}  // namespace lumo
