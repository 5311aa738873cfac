#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Vec3.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

// Quads of one graphic or one batch: positions, UVs, 8-bit colours and indices. Clear keeps the
// capacity, so refilling it every frame allocates nothing once it has reached its largest size.
struct UiMesh {
    std::vector<Vec3> verts;
    std::vector<Vec2> uvs;
    std::vector<Color32> colors;
    std::vector<uint32_t> tris;

    void Clear() {
        verts.clear();
        uvs.clear();
        colors.clear();
        tris.clear();
    }
    // Corners (x0, y0)-(x1, y1) with UVs (u0, v0)-(u1, v1).
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color32 c) {
        const auto base = static_cast<uint32_t>(verts.size());
        verts.push_back({x0, y0, 0});
        verts.push_back({x0, y1, 0});
        verts.push_back({x1, y1, 0});
        verts.push_back({x1, y0, 0});
        uvs.push_back({u0, v0});
        uvs.push_back({u0, v1});
        uvs.push_back({u1, v1});
        uvs.push_back({u1, v0});
        for (int i = 0; i < 4; ++i) colors.push_back(c);
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) tris.push_back(base + k);
    }
};

}  // namespace lumo
