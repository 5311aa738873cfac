#pragma once
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/UiMesh.h"
#include "shared/Color.h"

namespace lumo {

// How a graphic's batch is shaded: sprites, or distance-field text (regular or bold threshold).
enum class UiMaterial : uint8_t { Image = 0, Text = 1, TextBold = 2 };
constexpr int UiMaterialCount = 3;

// Something a canvas draws: geometry in its own rect space, a texture and a material kind.
// Graphics that share texture and material kind draw in one batch. The canvas multiplies the
// geometry's vertex colours by `color` and by the group opacity, so colour and fade changes
// never rebuild geometry. A graphic with raycastTarget catches pointer input: it is hit when the
// pointer is inside its rect and it is the topmost such graphic.
class Graphic : public Component {
public:
    using ListedKind = Graphic;
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    virtual TextureBase* MainTexture() const = 0;
    virtual UiMaterial MaterialKind() const { return UiMaterial::Image; }
    // Local geometry for this rect, rebuilt only when the graphic or its rect changed; vertex
    // colours are multipliers of `color`.
    const UiMesh& Geometry(const Rect& rect);
    // Forces the next Geometry call to rebuild.
    void SetGeometryDirty() { geometryDirty = true; }
    // A number no other geometry of any graphic had, new at every rebuild: a canvas tells by it
    // whether the geometry changed.
    uint64_t GeometryVersion() const { return geometryVersion; }

protected:
    // Fills out for rect; called by Geometry when needed.
    virtual void Build(UiMesh& out, const Rect& rect) = 0;
    // True when something the geometry depends on changed since the last Build (the rect is
    // compared by Geometry).
    virtual bool Changed() const { return false; }

private:
    UiMesh geometry;
    Rect builtRect{0, 0, -1, -1};
    bool geometryDirty = true;
    uint64_t geometryVersion = 0;
};

}  // namespace lumo
