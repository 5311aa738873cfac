#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FlashAnalysis.h"
#include "shared/Photometry.h"

namespace lumo {
namespace {

constexpr int W = 40, H = 80;

// A frame whose lower `share` of rows shows `lit`, the rest `dark`.
std::vector<Color32> Frame(Color32 dark, Color32 lit, float share) {
    std::vector<Color32> px(static_cast<size_t>(W * H), dark);
    const int rows = static_cast<int>(std::lround(share * H));
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < W; x++) px[static_cast<size_t>(y * W + x)] = lit;
    return px;
}

Color32 Grey(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 255}; }

// Two seconds of frames: on for `onFrames` out of every `period`, over `share` of the frame.
FlashAnalysis::Result Blink(Color32 dark, Color32 lit, float share, int period, int onFrames, int seconds = 2) {
    FlashAnalysis a(W, H, 1);
    for (int f = 0; f < seconds * FlashAnalysis::FramesPerSecond; f++)
        a.Add(Frame(dark, lit, f % period < onFrames ? share : 0));
    return a.Finish();
}

struct Case {
    const char* name;
    std::function<FlashAnalysis::Result()> run;
    int failing;  // -1: some
    int general, red;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FlashCount : public ::testing::TestWithParam<Case> {};

TEST_P(FlashCount, MatchesTheGuidelines) {
    const FlashAnalysis::Result r = GetParam().run();
    if (GetParam().failing < 0) {
        EXPECT_GT(r.failingWindows, 0);
    } else {
        EXPECT_EQ(r.failingWindows, GetParam().failing);
    }
    EXPECT_EQ(r.generalPerSecond, GetParam().general);
    EXPECT_EQ(r.redPerSecond, GetParam().red);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FlashCount,
    ::testing::Values(
        // Five flashes a second over the whole frame fail; three pass, at the limit.
        Case{"FullScreenAt5HzFails", [] { return Blink(Grey(20), Grey(200), 1, 12, 6); }, -1, 5, 0},
        Case{"FullScreenAt3HzPasses", [] { return Blink(Grey(20), Grey(200), 1, 20, 10); }, 0, 3, 0},
        // A fifth of the frame is no general flash however fast.
        Case{"SmallAreaNeverCounts", [] { return Blink(Grey(20), Grey(255), 0.2f, 4, 2); }, 0, 0, 0},
        Case{"ThirtyPercentCounts", [] { return Blink(Grey(20), Grey(255), 0.3f, 12, 6); }, -1, 5, 0},
        // Both states at or above 0.80 of the maximum luminance: no flash.
        Case{"BrightToBrighterIsNoFlash", [] { return Blink(Grey(235), Grey(255), 1, 6, 3); }, 0, 0, 0},
        // A change under 10 % of the maximum luminance is no flash.
        Case{"SmallChangeIsNoFlash", [] { return Blink(Grey(40), Grey(70), 1, 6, 3); }, 0, 0, 0},
        // Saturated red flashes count as red flashes too.
        Case{"SaturatedRedAt5Hz", [] { return Blink(Grey(10), Color32{255, 10, 10, 255}, 0.6f, 12, 6); }, -1, 5, 5},
        Case{"DimRedIsNoRedFlash", [] { return Blink(Grey(10), Color32{60, 10, 10, 255}, 1, 12, 6); }, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A slow fade is a transition as much as a cut: only the extremes count, not the frame steps.
TEST(FlashAnalysis, FadesCountFromExtremeToExtreme) {
    FlashAnalysis a(W, H, 1);
    for (int f = 0; f < 120; f++) {
        const float t = static_cast<float>(f % 30) / 30;  // a 2 Hz triangle, one step per frame
        const int v = 20 + static_cast<int>(200 * (t < 0.5f ? 2 * t : 2 - 2 * t));
        a.Add(Frame(Grey(v), Grey(v), 1));
    }
    const auto r = a.Finish();
    EXPECT_EQ(r.generalPerSecond, 2);
    EXPECT_EQ(r.failingWindows, 0);
    EXPECT_GT(r.largestChange, 0.5f);
    EXPECT_GT(r.largestChangeArea, 0.99f);
}

TEST(FlashAnalysis, AStrobeInOneBlockIsMeasuredWithoutFailingTheScreen) {
    FlashAnalysis a(W, H, 1);
    for (int f = 0; f < 120; f++) {
        std::vector<Color32> px(static_cast<size_t>(W * H), Grey(10));
        if (f % 6 < 3)  // 10 Hz in the bottom-left block only
            for (int y = 0; y < H / FlashAnalysis::BlocksY; y++)
                for (int x = 0; x < W / FlashAnalysis::BlocksX; x++) px[static_cast<size_t>(y * W + x)] = Grey(255);
        a.Add(px);
    }
    const auto r = a.Finish();
    EXPECT_EQ(r.failingWindows, 0);
    EXPECT_FLOAT_EQ(r.strobeHz, 10);
}

TEST(Photometry, LuminanceAndRedValueAtTheirReferencePoints) {
    EXPECT_FLOAT_EQ(Photometry::RelativeLuminance({1, 1, 1, 1}), 1);
    EXPECT_FLOAT_EQ(Photometry::RelativeLuminance({0, 0, 0, 1}), 0);
    EXPECT_NEAR(Photometry::RelativeLuminance({0.5f, 0.5f, 0.5f, 1}), 0.214f, 0.001f);
    EXPECT_FLOAT_EQ(Photometry::RedValue({1, 0, 0, 1}), 320);
    EXPECT_EQ(Photometry::RedValue({1, 1, 1, 1}), 0) << "white is not saturated red";
    EXPECT_NEAR(Photometry::DeltaE({1, 1, 1, 1}, {0, 0, 0, 1}), 100, 0.1f);
}

}  // namespace
}  // namespace lumo
