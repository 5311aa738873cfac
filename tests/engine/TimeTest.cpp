/*
 * Checks the static game clock and the noise field. The clock keeps its state between calls, so
 * each clock test resets it first and then builds on the order of its Advance and SetTimeScale
 * calls. The noise is a pure function of its coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Noise.h"
#include "engine/core/Time.h"

namespace lumo {
namespace {

TEST(TimeTest, ScaledAndUnscaledClocksFollowTheTimeScale) {
    Time::ResetForTests();
    Time::Advance(0.5f);
    Time::SetTimeScale(0.04f);
    Time::Advance(0.25f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.25f);
    // The scale applies only to time added after it is set: 0.5 + 0.25 * 0.04 = 0.51 scaled
    // seconds, against 0.75 unscaled.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.25f * 0.04f);
    EXPECT_FLOAT_EQ(Time::UnscaledTime(), 0.75f);
    EXPECT_FLOAT_EQ(Time::TimeSinceStart(), 0.5f + 0.25f * 0.04f);
    Time::SetTimeScale(0);
    Time::Advance(1);
    EXPECT_EQ(Time::DeltaTime(), 0);
    EXPECT_EQ(Time::FrameCount(), 3);
}

TEST(TimeTest, BadInputIsRefused) {
    Time::ResetForTests();
    Time::SetTimeScale(-2);
    EXPECT_EQ(Time::TimeScale(), 0);
    Time::SetTimeScale(NAN);
    EXPECT_EQ(Time::TimeScale(), 0);
    Time::SetTimeScale(1);
    Time::Advance(-1);
    Time::Advance(INFINITY);
    // A negative or infinite step adds no time but still counts as a frame.
    EXPECT_EQ(Time::UnscaledTime(), 0);
    EXPECT_EQ(Time::FrameCount(), 2);
}

TEST(NoiseTest, PerlinStaysInUnitRangeAndIsSmooth) {
    // The bounds start at the opposite ends of the range so that samples can only widen them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 200; ++j) {
            const float x = static_cast<float>(i) * 0.173f - 11.3f, y = static_cast<float>(j) * 0.191f - 7.7f;
            const float v = Noise::Perlin(x, y);
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // Smooth: a tiny step changes the value only a little.
            ASSERT_NEAR(Noise::Perlin(x + 0.001f, y), v, 0.01f);
        }
    }
    EXPECT_LT(lo, 0.25f) << "the field should use most of its range";
    EXPECT_GT(hi, 0.75f);
    // The shake samples (38 T, 0) and (0, 41 T): both vary, and repeat exactly.
    EXPECT_NE(Noise::Perlin(38 * 0.1f, 0), Noise::Perlin(38 * 0.2f, 0));
    EXPECT_EQ(Noise::Perlin(3.3f, 0), Noise::Perlin(3.3f, 0));
    EXPECT_EQ(Noise::Perlin(NAN, 1), 0.5f);
    // The field repeats every 256 units, so far-away coordinates are safe and still smooth.
    EXPECT_EQ(Noise::Perlin(3.25f + 256 * 4, 7.5f), Noise::Perlin(3.25f, 7.5f));
    // These values are far outside the range of int, so the coordinate has to be reduced before
    // any integer conversion.
    const float far = Noise::Perlin(3e30f, -1e25f);
    EXPECT_GE(far, 0.0f);
    EXPECT_LE(far, 1.0f);
}

}  // namespace
}  // namespace lumo
