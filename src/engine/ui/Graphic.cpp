#include "engine/ui/Graphic.h"


namespace lumo {
namespace {
// One count for every graphic, so a version never repeats even for a graphic made where a
// destroyed one was.
uint64_t lastGeometry = 0;
}  // namespace

const UiMesh& Graphic::Geometry(const Rect& rect) {
    if (geometryDirty || !(rect == builtRect) || Changed()) {
        geometry.Clear();
        Build(geometry, rect);
        builtRect = rect;
        geometryDirty = false;
        geometryVersion = ++lastGeometry;
    }
    return geometry;
}

}  // namespace lumo
