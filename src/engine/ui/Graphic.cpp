/*
 * Caches built geometry and refills it only when marked dirty, given a different rect or reported
 * changed.
 */
#include "engine/ui/Graphic.h"


namespace lumo {

const UiMesh& Graphic::Geometry(const Rect& rect) {
    if (geometryDirty || !(rect == builtRect) || Changed()) {
        geometry.Clear();
        Build(geometry, rect);
        builtRect = rect;
        geometryDirty = false;
    }
    return geometry;
}

}  // namespace lumo
