/*
 * Collects quads in vertex, colour and UV arrays and uploads them as one mesh shown by its own
 * node. Between Clear and Apply the drawing calls only append, four vertices per quad; nothing
 * reaches the mesh before Apply. Dot and Line go through Quad, while Rect writes its corners
 * itself.
 */
#include "view/QuadBatch.h"

#include <algorithm>
#include <span>

#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"

namespace lumo {

QuadBatch::QuadBatch(const std::string& name, Node* parent, Material* material, int order, int reserveQuads) {
    mesh = Mesh::Create(name);
    // A negative reserve counts as 0; the arrays then grow as quads arrive.
    const auto n = static_cast<size_t>(std::max(reserveQuads, 0));
    verts.reserve(4 * n);
    colors.reserve(4 * n);
    uvs.reserve(4 * n);
    tris.reserve(6 * n);
    mesh->Reserve(4 * n, 6 * n);
    go = Node::Create(name, parent);
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetMesh(mesh);
    renderer->SetMaterial(material);
    renderer->sortingOrder = order;
    mesh->MarkDynamic();
    mesh->SetBounds({BoundsCenter, BoundsExtents});
}

QuadBatch::~QuadBatch() { Asset::Destroy(mesh); }

void QuadBatch::Clear() {
    verts.clear();
    colors.clear();
    uvs.clear();
    quads = 0;
}

void QuadBatch::Quad(Vec2 center, Vec2 right, Vec2 up, Color32 c) {
    // Corners go lower left, upper left, upper right, lower right. The UVs and the triangles in
    // Apply rely on this order, and Rect follows it too.
    verts.emplace_back(center - right - up);
    verts.emplace_back(center - right + up);
    verts.emplace_back(center + right + up);
    verts.emplace_back(center + right - up);
    uvs.emplace_back(0.0f, 0.0f);
    uvs.emplace_back(0.0f, 1.0f);
    uvs.emplace_back(1.0f, 1.0f);
    uvs.emplace_back(1.0f, 0.0f);
    colors.push_back(c);
    colors.push_back(c);
    colors.push_back(c);
    colors.push_back(c);
    quads++;
}

void QuadBatch::Dot(Vec2 center, float radius, Color32 c) { Quad(center, Vec2(radius, 0), Vec2(0, radius), c); }

void QuadBatch::Line(Vec2 a, Vec2 b, float width, Color32 c) {
    const Vec2 d = b - a;
    const float len = d.Magnitude();
    if (!(len >= 0.0001f)) return;  // also refuses NaN end points
    // From (0, 0) to (4, 0) with width 2 the centre is (2, 0), right is (2, 0) and up is (0, 1).
    Quad((a + b) / 2.0f, d / len * (len / 2.0f), Vec2(-d.y / len, d.x / len) * (width / 2.0f), c);
}

void QuadBatch::Rect(Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color32 c) {
    verts.emplace_back(lo.x, lo.y, 0.0f);
    verts.emplace_back(lo.x, hi.y, 0.0f);
    verts.emplace_back(hi.x, hi.y, 0.0f);
    verts.emplace_back(hi.x, lo.y, 0.0f);
    uvs.emplace_back(uvLo.x, uvLo.y);
    uvs.emplace_back(uvLo.x, uvHi.y);
    uvs.emplace_back(uvHi.x, uvHi.y);
    uvs.emplace_back(uvHi.x, uvLo.y);
    colors.insert(colors.end(), 4, c);
    quads++;
}

void QuadBatch::Apply() {
    const size_t need = static_cast<size_t>(quads) * 6;
    while (tris.size() < need) {
        // Each six indices stand for one quad of four vertices: the second quad starts at 6 / 6 *
        // 4 = 4 and gets 4, 5, 6, 4, 6, 7.
        const auto a = static_cast<uint32_t>(tris.size() / 6 * 4);
        tris.insert(tris.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
    }
    mesh->Clear();
    mesh->SetVertices(verts);
    mesh->SetColors(colors);
    mesh->SetUVs(uvs);
    // Passes only the indices this frame needs; the cache may be longer after a fuller frame, and
    // the rest would point past the vertices.
    mesh->SetTriangles(std::span<const uint32_t>(tris.data(), need));
    mesh->SetBounds({BoundsCenter, BoundsExtents});
}

}  // namespace lumo
