#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Vec3.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

class Material;
class Mesh;
class Node;

// A dynamic mesh of coloured, textured quads rebuilt every frame: Clear, any number of
// Quad/Dot/Line, then Apply once. Nothing allocates once the largest frame has been seen.
class QuadBatch {
public:
    // reserveQuads: the most quads a frame is expected to hold; up to it no frame allocates.
    QuadBatch(const std::string& name, Node* parent, Material* material, int order, int reserveQuads = 256);
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    void Clear();
    // right and up are half-edge vectors from the centre.
    void Quad(Vec2 center, Vec2 right, Vec2 up, Color32 c);
    // An axis-aligned square; radius is the half edge.
    void Dot(Vec2 center, float radius, Color32 c);
    // width is the full thickness; nothing is drawn for (nearly) coincident end points.
    void Line(Vec2 a, Vec2 b, float width, Color32 c);
    // An axis-aligned rectangle from lo to hi whose corners read the texture from uvLo to uvHi.
    void Rect(Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color32 c);
    void Apply();

    Mesh* mesh = nullptr;
    std::vector<Vec3> verts;
    std::vector<Color32> colors;
    std::vector<Vec2> uvs;
    // Index cache: only ever grows, holds the pattern for the largest frame so far.
    std::vector<uint32_t> tris;
    Node* go = nullptr;
    int32_t quads = 0;

    // Far larger than the field so the engine never culls a batch.
    static constexpr Vec3 BoundsCenter{18, 40, 0};
    static constexpr Vec3 BoundsExtents{200, 200, 5};
};

}  // namespace lumo
