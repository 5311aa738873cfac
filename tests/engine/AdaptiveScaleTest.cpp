#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/gfx/AdaptiveScale.h"

namespace lumo {
namespace {

constexpr float Budget = 1.0f / 60.0f;

// A device whose frame costs a fixed part plus a part that goes with the pixels drawn.
struct Device {
    float fixed = 0.002f;
    float fullPixels = 0.040f;  // the pixel part at scale 1
    float Cost(float scale) const { return fixed + fullPixels * scale * scale; }
};

// Runs frames through the controller; returns every scale it chose, one per frame.
std::vector<float> RunFrames(AdaptiveScale& a, int frames, const std::function<float(float scale, int frame)>& cost,
                       bool paceOnly = false) {
    std::vector<float> scales;
    for (int f = 0; f < frames; ++f) scales.push_back(a.Step(cost(a.Scale(), f), paceOnly));
    return scales;
}

int Changes(const std::vector<float>& s, size_t from = 0) {
    int n = 0;
    for (size_t i = from + 1; i < s.size(); ++i) n += s[i] != s[i - 1];
    return n;
}

AdaptiveScale::Settings Limits(float start, float ceiling = 0.8f) {
    AdaptiveScale::Settings s;
    s.floor = 0.35f;
    s.ceiling = ceiling;
    s.start = start;
    s.budget = Budget;
    return s;
}

struct Case {
    std::string name;
    Device device;
    float start;
    bool paceOnly;
};

class SettlesOnDevice : public ::testing::TestWithParam<Case> {};

// However it starts, the scale settles where frames fit the budget with the least headroom the
// rule keeps, in steps, and then stays there: no pumping.
TEST_P(SettlesOnDevice, StepsToAFittingScaleAndStays) {
    const Case& c = GetParam();
    AdaptiveScale a(Limits(c.start));
    const auto cost = [&](float scale, int) {
        const float busy = c.device.Cost(scale);
        // A browser sees whole display intervals: a frame that misses one takes two.
        return c.paceOnly ? Budget * std::ceil(busy / Budget - 1e-4f) : busy;
    };
    const std::vector<float> s = RunFrames(a, 60 * 120, cost, c.paceOnly);
    const float settled = s.back();
    EXPECT_LE(c.device.Cost(settled), Budget * AdaptiveScale::MissShare) << "settled frames fit";
    EXPECT_GE(settled, 0.35f);
    EXPECT_LE(settled, 0.8f);
    // In the last minute at most one raise that is taken back (a browser's probe after the longest hold).
    EXPECT_LE(Changes(s, s.size() - 60 * 60), c.paceOnly ? 2 : 0) << "no pumping";
    for (size_t i = 1; i < s.size(); ++i) {
        const float step = s[i] / s[i - 1];
        EXPECT_TRUE(step >= 0.6f - 1e-4f && step <= AdaptiveScale::RaiseStep + 1e-4f) << "frame " << i << " jumps by " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SettlesOnDevice,
    ::testing::Values(Case{"SlowFromTheTop", {0.002f, 0.060f}, 0.8f, false},
                      Case{"FastFromTheFloor", {0.001f, 0.012f}, 0.35f, false},
                      Case{"MiddleFromTheFloor", {0.002f, 0.030f}, 0.35f, false},
                      Case{"BrowserFromTheTop", {0.002f, 0.050f}, 0.8f, true},
                      Case{"FastBrowserFromTheFloor", {0.001f, 0.010f}, 0.35f, true}),
    [](const auto& info) { return info.param.name; });

TEST(AdaptiveScale, StaysAtTheFloorWhenNothingFits) {
    AdaptiveScale a(Limits(0.8f));
    const std::vector<float> s = RunFrames(a, 600, [](float, int) { return 0.1f; });
    EXPECT_FLOAT_EQ(s.back(), 0.35f);
    EXPECT_LE(a.Changes(), 4) << "proportional steps reach the floor quickly";
}

TEST(AdaptiveScale, AShortHitchDoesNotMoveIt) {
    AdaptiveScale a(Limits(0.6f));
    // Costs sit between the headroom and the miss line; a few frames in each window are very slow.
    const std::vector<float> s = RunFrames(a, 1200, [](float, int f) { return f % 10 == 0 ? 0.1f : 0.014f; });
    EXPECT_EQ(Changes(s), 0);
}

TEST(AdaptiveScale, ARaiseThatFailsWaitsLongerEachTime) {
    // Cheap below 0.55, too dear above: the busy time shows headroom, the raise misses.
    AdaptiveScale a(Limits(0.5f));
    const auto cost = [](float scale, int) { return scale < 0.55f ? 0.010f : 0.030f; };
    const std::vector<float> s = RunFrames(a, 60 * 60, cost);
    std::vector<size_t> raises;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] > s[i - 1]) raises.push_back(i);
    ASSERT_GE(raises.size(), 3u);
    for (size_t k = 2; k < raises.size(); ++k)
        EXPECT_GT(raises[k] - raises[k - 1], raises[k - 1] - raises[k - 2]) << "the hold grows";
    EXPECT_LE(raises.size(), 6u) << "a minute holds few tries";
}

TEST(AdaptiveScale, ClampsItsStartAndIgnoresBadSamples) {
    AdaptiveScale a(Limits(2.0f));
    EXPECT_FLOAT_EQ(a.Scale(), 0.8f);
    AdaptiveScale b(Limits(0.1f));
    EXPECT_FLOAT_EQ(b.Scale(), 0.35f);
    for (float bad : {-1.0f, std::nanf(""), INFINITY}) b.Step(bad);
    EXPECT_FLOAT_EQ(b.Scale(), 0.35f);
}

}  // namespace
}  // namespace lumo
