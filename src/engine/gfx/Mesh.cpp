/*
 * Holds triangle geometry as parallel per-vertex arrays plus an index list. Each change to that
 * geometry raises the version, which is how a reader of Version() learns that its copy is stale.
 * Bounds are separate: they stay as they were until SetBounds or RecalculateBounds is called.
 */
#include "engine/gfx/Mesh.h"

#include <algorithm>

#include "shared/Log.h"

namespace lumo {

namespace {

// Copies src into dst; storage grows by doubling, so a dynamic mesh whose size creeps up frame
// after frame stops reallocating after a few frames.
template <typename T>
void CopyInto(std::vector<T>& dst, std::span<const T> src) {
    // With capacity 100, 101 elements reserve 200, while 500 elements reserve exactly 500.
    if (src.size() > dst.capacity()) dst.reserve(std::max(src.size(), 2 * dst.capacity()));
    dst.assign(src.begin(), src.end());
}

}  // namespace

Mesh::Mesh(std::string n) : Asset(std::move(n)) {}

Mesh* Mesh::Create(std::string name) { return Register(std::unique_ptr<Mesh>(new Mesh(std::move(name)))); }

void Mesh::Reserve(size_t vertexCount, size_t indexCount) {
    vertices.reserve(vertexCount);
    colors.reserve(vertexCount);
    uvs.reserve(vertexCount);
    indices.reserve(indexCount);
}

void Mesh::Clear() {
    vertices.clear();
    colors.clear();
    uvs.clear();
    indices.clear();
    ++version;
}

void Mesh::SetVertices(std::span<const Vec3> v) {
    CopyInto(vertices, v);
    ++version;
}

void Mesh::SetColors(std::span<const Color32> c) {
    CopyInto(colors, c);
    ++version;
}

void Mesh::SetUVs(std::span<const Vec2> uv) {
    CopyInto(uvs, uv);
    ++version;
}

void Mesh::SetTriangles(std::span<const uint32_t> idx) {
    // Indices are checked against the vertices held now, so SetVertices has to come before
    // SetTriangles.
    const size_t n = vertices.size();
    for (uint32_t i : idx) {
        if (i >= n) {
            Log::Warning("[Engine] mesh '" + Name() + "': index " + std::to_string(i) + " past " + std::to_string(n) +
                         " vertices; triangles dropped");
            indices.clear();
            ++version;
            return;
        }
    }
    // A trailing partial triangle is cut off: 8 indices keep the first 6.
    CopyInto(indices, idx.first(idx.size() - idx.size() % 3));
    ++version;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        // With no vertices there is no first point to start from, so the bounds return to their
        // default.
        bounds = {};
        return;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    // Extents are half sizes: x from 2 to 6 gives centre 4 and extent 2.
    bounds.center = (lo + hi) * 0.5f;
    bounds.extents = (hi - lo) * 0.5f;
}

}  // namespace lumo
