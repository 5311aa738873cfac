#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Bounds.h"
#include "engine/core/Vec3.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

// Triangles with positions, 8-bit colours and one UV channel; 32-bit indices. Setters copy into
// storage that keeps its capacity, so refilling a dynamic mesh every frame allocates nothing once
// it has reached its largest size. Missing colours draw white, missing UVs read (0, 0).
class Mesh : public Asset {
public:
    static Mesh* Create(std::string name = {});

    // Empties vertices, colours, UVs and indices (capacity kept).
    void Clear();
    void MarkDynamic() { dynamic = true; }
    // Room for this many vertices and indices, so refills up to that size never allocate.
    void Reserve(size_t vertexCount, size_t indexCount);
    bool IsDynamic() const { return dynamic; }

    void SetVertices(std::span<const Vec3> v);
    void SetColors(std::span<const Color32> c);
    void SetUVs(std::span<const Vec2> uv);
    // Indices past the vertex count are refused with a log line (the mesh keeps no triangles).
    void SetTriangles(std::span<const uint32_t> indices);
    void SetBounds(const Bounds& b) { bounds = b; }
    void RecalculateBounds();

    std::span<const Vec3> Vertices() const { return vertices; }
    std::span<const Color32> Colors() const { return colors; }
    std::span<const Vec2> UVs() const { return uvs; }
    std::span<const uint32_t> Triangles() const { return indices; }
    const Bounds& GetBounds() const { return bounds; }
    uint64_t Version() const { return version; }

private:
    explicit Mesh(std::string name);
    std::vector<Vec3> vertices;
    std::vector<Color32> colors;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    Bounds bounds;
    bool dynamic = false;
    uint64_t version = 1;
};

}  // namespace lumo
