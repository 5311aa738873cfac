#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "view/Particles.h"
#include "view/QuadBatch.h"

namespace lumo {
namespace {

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override { batch = std::make_unique<QuadBatch>("Sparks", Node::Create("View"), nullptr, 0); }
    void TearDown() override {
        batch.reset();
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
    }
    // Particle i at x = i with the given life, drawn as a still dot of size 1.
    void EmitAt(Particles& p, float x, float life, Color32 c = {255, 255, 255, 200}) {
        p.Emit({x, 0}, {0, 0}, life, 1, c, 0, 0, 0);
    }
    // Half edge of the quad drawn at index q (a Dot's first corner is centre - (h, h)).
    float HalfEdge(int q) const { return batch->verts[static_cast<size_t>(q) * 4 + 2].x - batch->verts[static_cast<size_t>(q) * 4].x; }
    std::unique_ptr<QuadBatch> batch;
};

TEST_F(ParticlesTest, EmitRecordsTheParticleAndDropsWhenFull) {
    Particles p(3);
    p.Emit({1, 2}, {3, 4}, 0.5f, 2, {10, 20, 30, 40}, 9, 0.5f, 1.5f);
    const Particles::P& r = p.At(0);
    EXPECT_EQ(r.pos, Vec2(1, 2));
    EXPECT_EQ(r.vel, Vec2(3, 4));
    EXPECT_EQ(r.life, 0.5f);
    EXPECT_EQ(r.maxLife, 0.5f);
    EXPECT_EQ(r.size, 2);
    EXPECT_EQ(r.gravity, 9);
    EXPECT_EQ(r.drag, 0.5f);
    EXPECT_EQ(r.spin, 1.5f);
    EXPECT_EQ(r.rot, 0);
    EXPECT_EQ(r.color, (Color32{10, 20, 30, 40}));
    EmitAt(p, 1, 1);
    EmitAt(p, 2, 1);
    ASSERT_EQ(p.Count(), 3);
    EmitAt(p, 99, 1);
    EXPECT_EQ(p.Count(), 3);
    EXPECT_EQ(p.At(2).pos.x, 2) << "the full pool is unchanged";
}

TEST_F(ParticlesTest, DeadParticleIsReplacedByTheLastAndEveryoneIsUpdatedOnce) {
    Particles p(8);
    // x = 0..4; particles 1 and 3 die in the first step.
    const float lives[] = {1, 0.05f, 1, 0.05f, 1};
    for (int i = 0; i < 5; i++) p.Emit({static_cast<float>(i), 0}, {1, 0}, lives[i], 1, {255, 255, 255, 255}, 0, 0, 0);
    p.Update(0.1f, *batch, false);
    ASSERT_EQ(p.Count(), 3);
    // Walking down: 4 stays, 3 dies (4 moves to slot 3), 2 stays, 1 dies (slot 3's record moves to 1).
    EXPECT_FLOAT_EQ(p.At(0).pos.x, 0.1f);
    EXPECT_FLOAT_EQ(p.At(1).pos.x, 4.1f);
    EXPECT_FLOAT_EQ(p.At(2).pos.x, 2.1f);
    EXPECT_EQ(batch->quads, 3);
}

TEST_F(ParticlesTest, LifeReachingExactlyZeroIsRemovedAndNotDrawn) {
    Particles p(2);
    EmitAt(p, 0, 0.25f);
    p.Update(0.25f, *batch, false);
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(batch->quads, 0);
}

TEST_F(ParticlesTest, GravityThenDragThenMove) {
    Particles p(1);
    p.Emit({0, 0}, {2, 0}, 10, 1, {255, 255, 255, 255}, 10, 2, 0);
    p.Update(0.1f, *batch, false);
    // vel.y = -1, then both components * (1 - 0.2) = (1.6, -0.8); pos += vel * 0.1.
    EXPECT_FLOAT_EQ(p.At(0).vel.x, 1.6f);
    EXPECT_FLOAT_EQ(p.At(0).vel.y, -0.8f);
    EXPECT_FLOAT_EQ(p.At(0).pos.x, 0.16f);
    EXPECT_FLOAT_EQ(p.At(0).pos.y, -0.08f);
}

TEST_F(ParticlesTest, HeavyDragStopsRatherThanReverses) {
    Particles p(1);
    p.Emit({0, 0}, {5, 5}, 10, 1, {255, 255, 255, 255}, 0, 50, 0);
    p.Update(0.1f, *batch, false);
    EXPECT_EQ(p.At(0).vel, Vec2(0, 0));
}

// Remaining life share -> drawn half edge (size 2) and alpha (peak 200), with and without shrink.
TEST_F(ParticlesTest, ShrinkAndFade) {
    struct Case { float lifeLeft; bool shrink; float half; uint8_t alpha; };
    const Case cases[] = {
        {0.9f, false, 1.0f, 200},     // full alpha above 1/2.2 of life
        {0.5f, false, 1.0f, 200},
        {0.25f, false, 1.0f, 110},    // 0.25 * 2.2 * 200 = 110
        {0.1f, false, 1.0f, 44},
        {0.9f, true, 0.935f, 200},    // 0.9 * 0.65 + 0.35
        {0.25f, true, 0.5125f, 110},
        {0.001f, true, 0.35065f, 0},  // about 35 % at death
    };
    for (const Case& c : cases) {
        Particles p(1);
        batch->Clear();
        p.Emit({0, 0}, {0, 0}, 1, 2, {1, 2, 3, 200}, 0, 0, 0);
        p.Update(1 - c.lifeLeft, *batch, c.shrink);
        ASSERT_EQ(batch->quads, 1);
        EXPECT_NEAR(HalfEdge(0) / 2, c.half, 1e-4) << c.lifeLeft << " shrink " << c.shrink;
        EXPECT_EQ(batch->colors[0].a, c.alpha) << c.lifeLeft << " shrink " << c.shrink;
        EXPECT_EQ(batch->colors[0].r, 1);
        EXPECT_EQ(batch->colors[0].b, 3);
    }
}

TEST_F(ParticlesTest, SpinDrawsRotatedByTheAccumulatedAngle) {
    Particles p(2);
    p.Emit({0, 0}, {0, 0}, 10, 2, {255, 255, 255, 255}, 0, 0, 0);
    p.Emit({5, 0}, {0, 0}, 10, 2, {255, 255, 255, 255}, 0, 0, 3.14159265f);
    p.Update(0.25f, *batch, false);
    p.Update(0.25f, *batch, false);
    // The second update's quads: slot 1 (spinning, drawn first in the downward walk), then slot 0.
    const Vec3* spun = &batch->verts[8];
    const Vec3* still = &batch->verts[12];
    EXPECT_NEAR(p.At(1).rot, 3.14159265f / 2, 1e-5);
    // Rotated by 90 degrees: the first corner (centre - right - up) = centre + (1, -1).
    EXPECT_NEAR(spun[0].x, 6, 1e-5);
    EXPECT_NEAR(spun[0].y, -1, 1e-5);
    EXPECT_EQ(still[0], Vec3(-1, -1, 0));
}

TEST_F(ParticlesTest, ClearEmptiesThePool) {
    Particles p(4);
    EmitAt(p, 0, 1);
    EmitAt(p, 1, 1);
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
    p.Update(0.1f, *batch, false);
    EXPECT_EQ(batch->quads, 0);
}

}  // namespace
}  // namespace lumo
