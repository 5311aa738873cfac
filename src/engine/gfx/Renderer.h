#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/gfx/Material.h"

namespace lumo {

// A drawable component. All renderers seen by a camera draw in ascending sortingOrder; equal
// orders draw in creation order.
class Renderer : public Component {
public:
    Renderer();
    int sortingOrder = 0;
    // Drawn after its camera's world and post-processing, at the target's own pixels whatever the
    // world scale (a canvas's batches), so it stays sharp over a world drawn small.
    bool screenPixels = false;
    void SetMaterial(Material* m) { material = m; }
    Material* GetMaterial() const { return material.Get(); }
    uint64_t CreationIndex() const { return creationIndex; }

private:
    AssetRef<Material> material;
    uint64_t creationIndex;
};

}  // namespace lumo
