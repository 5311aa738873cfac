#pragma once

#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"

namespace lumo {

// Draws a mesh with the node's world transform and its material (none: "Sprites/Default" white).
class MeshRenderer : public Renderer {
public:
    using ListedKind = MeshRenderer;
    void SetMesh(Mesh* m) { mesh = m; }
    Mesh* GetMesh() const { return mesh.Get(); }

private:
    AssetRef<Mesh> mesh;
};

}  // namespace lumo
