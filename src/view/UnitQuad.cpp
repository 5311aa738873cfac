/*
 * Builds a fresh mesh on each call: four corners, texture coordinates from 0 to 1 and two
 * triangles sharing a diagonal.
 */
#include "view/UnitQuad.h"

#include <array>

#include "engine/gfx/Mesh.h"

namespace lumo {

Mesh* UnitQuad() {
    Mesh* m = Mesh::Create("UnitQuad");
    const std::array<Vec3, 4> verts{Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, -0.5f, 0), Vec3(-0.5f, 0.5f, 0),
                                    Vec3(0.5f, 0.5f, 0)};
    const std::array<Vec2, 4> uvs{Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)};
    const std::array<uint32_t, 6> tris{0, 3, 1, 3, 0, 2};
    m->SetVertices(verts);
    m->SetUVs(uvs);
    m->SetTriangles(tris);
    // Normals are derived from the vertices and triangles, so both come first.
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

}  // namespace lumo
