/*
 * Checks how a quad batch turns drawing calls into mesh data, reading the batch's own arrays and
 * its mesh after the steps. Quad, Dot and Line append four vertices per quad, Apply extends the
 * index list where needed and uploads, and Clear starts the next frame without dropping the
 * indices. The later tests run several such frames and compare data pointers, so a reallocation
 * shows even where the contents are right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "view/QuadBatch.h"

namespace lumo {
namespace {

class QuadBatchTest : public ::testing::Test {
protected:
    void SetUp() override { parent = Node::Create("View"); }
    // The batch is a local of the test body, so it has gone out of scope before the nodes and
    // assets are destroyed here.
    void TearDown() override {
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
    }
    Node* parent = nullptr;
    const Color32 red{255, 0, 0, 200};
};

TEST_F(QuadBatchTest, ConstructorMakesAChildRendererWithFixedBounds) {
    QuadBatch b("Debris", parent, nullptr, 7);
    ASSERT_NE(b.go, nullptr);
    EXPECT_EQ(b.go->Name(), "Debris");
    EXPECT_EQ(b.go->Parent(), parent);
    auto* r = b.go->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetMesh(), b.mesh);
    EXPECT_EQ(r->sortingOrder, 7);
    EXPECT_TRUE(b.mesh->IsDynamic());
    // The bounds are set by the constructor and are the same after an upload, as the Apply test
    // checks again; they do not follow the vertices.
    EXPECT_EQ(b.mesh->GetBounds(), (Bounds{{18, 40, 0}, {200, 200, 5}}));
    // Room for at least 256 quads is reserved up front: 256 * 4 = 1024 vertices and 256 * 6 = 1536
    // indices.
    EXPECT_GE(b.verts.capacity(), 1024u);
    EXPECT_GE(b.tris.capacity(), 1536u);
}

TEST_F(QuadBatchTest, QuadWritesCornersUvsAndColourInOrder) {
    QuadBatch b("B", parent, nullptr, 0);
    // The arguments are the centre and two half axes. The corners run -x-y, -x+y, +x+y, +x-y, so
    // the first is (10 - 2, 20 - 1) = (8, 19). The index pattern and the UVs depend on this order.
    b.Quad({10, 20}, {2, 0}, {0, 1}, red);
    ASSERT_EQ(b.quads, 1);
    ASSERT_EQ(b.verts.size(), 4u);
    EXPECT_EQ(b.verts[0], Vec3(8, 19, 0));
    EXPECT_EQ(b.verts[1], Vec3(8, 21, 0));
    EXPECT_EQ(b.verts[2], Vec3(12, 21, 0));
    EXPECT_EQ(b.verts[3], Vec3(12, 19, 0));
    EXPECT_EQ(b.uvs[0], Vec2(0, 0));
    EXPECT_EQ(b.uvs[1], Vec2(0, 1));
    EXPECT_EQ(b.uvs[2], Vec2(1, 1));
    EXPECT_EQ(b.uvs[3], Vec2(1, 0));
    for (const Color32& c : b.colors) EXPECT_EQ(c, red);
}

TEST_F(QuadBatchTest, DotIsASquareWithRadiusAsHalfEdge) {
    QuadBatch b("B", parent, nullptr, 0);
    b.Dot({5, 5}, 0.5f, red);
    EXPECT_EQ(b.verts[0], Vec3(4.5f, 4.5f, 0));
    EXPECT_EQ(b.verts[2], Vec3(5.5f, 5.5f, 0));
}

TEST_F(QuadBatchTest, LineRunsAlongTheSegmentWithLeftNormalThickness) {
    QuadBatch b("B", parent, nullptr, 0);
    // The thickness is the full width, so a value of 1 puts the edges half a unit to either side
    // of the segment.
    b.Line({0, 0}, {4, 0}, 1, red);
    ASSERT_EQ(b.quads, 1);
    // u from a to b: the first corner is at a's end, below the segment (the left normal is +y).
    EXPECT_EQ(b.verts[0], Vec3(0, -0.5f, 0));
    EXPECT_EQ(b.verts[1], Vec3(0, 0.5f, 0));
    EXPECT_EQ(b.verts[2], Vec3(4, 0.5f, 0));
    EXPECT_EQ(b.verts[3], Vec3(4, -0.5f, 0));
}

// A line's direction comes from its length, so an end point too close to the start gives no usable
// normal. The NaN case matters by itself: a NaN length compares false with any limit, and a bare
// "shorter than the limit" test would let it through.
TEST_F(QuadBatchTest, DegenerateLinesAddNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { Vec2 a, b; const char* what; };
    const Case cases[] = {
        {{3, 3}, {3, 3}, "coincident"},
        {{3, 3}, {3.00005f, 3}, "closer than 0.0001"},
        {{1, 1}, {1, 1.00009f}, "vertical, closer than 0.0001"},
        {{nan, 0}, {1, 1}, "NaN end point"},
    };
    QuadBatch b("B", parent, nullptr, 0);
    for (const Case& c : cases) {
        b.Clear();
        b.Line(c.a, c.b, 1, red);
        EXPECT_EQ(b.quads, 0) << c.what;
        EXPECT_TRUE(b.verts.empty()) << c.what;
    }
    // The length is about 0.0002, twice the limit, so the rejection must not reach visible short
    // lines.
    b.Line({3, 3}, {3.0002f, 3}, 1, red);
    EXPECT_EQ(b.quads, 1) << "just above the limit draws";
}

TEST_F(QuadBatchTest, ApplyBuildsTheIndexPatternAndUploads) {
    QuadBatch b("B", parent, nullptr, 0);
    b.Dot({1, 1}, 1, red);
    b.Dot({3, 3}, 1, red);
    b.Apply();
    // Quad q uses 4q + {0, 1, 2, 0, 2, 3}: two triangles sharing the diagonal from corner 0 to
    // corner 2. The second quad therefore starts at 4.
    const std::vector<uint32_t> want{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(b.tris, want);
    // This has to be fatal: the comparison below reads twelve indices from the mesh without
    // checking its length.
    ASSERT_EQ(b.mesh->Triangles().size(), 12u);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), b.mesh->Triangles().begin()));
    EXPECT_EQ(b.mesh->Vertices().size(), 8u);
    EXPECT_EQ(b.mesh->Colors().size(), 8u);
    EXPECT_EQ(b.mesh->UVs().size(), 8u);
    EXPECT_EQ(b.mesh->GetBounds(), (Bounds{{18, 40, 0}, {200, 200, 5}}));
}

TEST_F(QuadBatchTest, SmallerFrameReusesTheCacheButUploadsOnlyItsOwnQuads) {
    QuadBatch b("B", parent, nullptr, 0);
    for (int i = 0; i < 5; i++) b.Dot({1, 1}, 1, red);
    b.Apply();
    // Five quads leave 5 * 6 = 30 indices here. The pattern depends on the quad number alone, so a
    // smaller frame can use the front of the same list.
    const auto* cacheData = b.tris.data();
    b.Clear();
    EXPECT_EQ(b.quads, 0);
    EXPECT_EQ(b.tris.size(), 30u) << "the index cache survives Clear";
    b.Dot({2, 2}, 1, red);
    b.Apply();
    EXPECT_EQ(b.tris.size(), 30u);
    EXPECT_EQ(b.tris.data(), cacheData);
    // The upload is cut to the current quad count: 6 of the 30 cached indices. Sending them all
    // would refer to vertices this frame does not have.
    EXPECT_EQ(b.mesh->Triangles().size(), 6u);
    EXPECT_EQ(b.mesh->Vertices().size(), 4u);
}

TEST_F(QuadBatchTest, EmptyBatchUploadsAnEmptyMesh) {
    QuadBatch b("B", parent, nullptr, 0);
    // A first frame with content makes the mesh non-empty, so the checks below prove that an empty
    // Apply replaces old data instead of returning early.
    b.Dot({1, 1}, 1, red);
    b.Apply();
    b.Clear();
    b.Apply();
    EXPECT_TRUE(b.mesh->Vertices().empty());
    EXPECT_TRUE(b.mesh->Triangles().empty());
}

TEST_F(QuadBatchTest, SteadyFramesKeepTheirStorage) {
    QuadBatch b("B", parent, nullptr, 0);
    auto frame = [&] {
        b.Clear();
        for (int i = 0; i < 2000; i++) b.Dot({1, 1}, 1, red);
        b.Apply();
    };
    // The first frame may grow the arrays, since 2000 quads need 8000 vertices. The pointers are
    // taken after it, and from then on equal frames must not reallocate.
    frame();
    const auto* v = b.verts.data();
    const auto* c = b.colors.data();
    const auto* u = b.uvs.data();
    const auto* t = b.tris.data();
    for (int i = 0; i < 3; i++) frame();
    EXPECT_EQ(b.verts.data(), v);
    EXPECT_EQ(b.colors.data(), c);
    EXPECT_EQ(b.uvs.data(), u);
    EXPECT_EQ(b.tris.data(), t);
}

// A batch made for its busiest frame never moves its storage or its mesh's, from the first frame on.
TEST_F(QuadBatchTest, ReservedRoomHoldsTheBusiestFrameFromTheStart) {
    QuadBatch b("B", parent, nullptr, 0, 3000);
    // Unlike in the steady-frame test, the pointers are taken before anything is drawn, so growth
    // in the first frame would fail too.
    const auto* v = b.verts.data();
    const auto* t = b.tris.data();
    const Vec3* meshVerts = nullptr;
    const uint32_t* meshTris = nullptr;
    // The small frame comes first on purpose: mesh storage sized for 10 quads would have to move
    // when 3000 arrive.
    for (int n : {10, 3000, 1500, 3000}) {
        b.Clear();
        for (int i = 0; i < n; i++) b.Dot({1, 1}, 1, red);
        b.Apply();
        // The mesh's pointers are taken after the first upload and then held fixed for the three
        // larger frames.
        if (!meshVerts) meshVerts = b.mesh->Vertices().data(), meshTris = b.mesh->Triangles().data();
        EXPECT_EQ(b.verts.data(), v) << n << " quads";
        EXPECT_EQ(b.tris.data(), t) << n << " quads";
        EXPECT_EQ(b.mesh->Vertices().data(), meshVerts) << n << " quads";
        EXPECT_EQ(b.mesh->Triangles().data(), meshTris) << n << " quads";
    }
}

}  // namespace
}  // namespace lumo
