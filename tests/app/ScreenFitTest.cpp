/*
 * Checks the screen arithmetic and the level labels as tables of inputs and expected values, with
 * no window or scene. The first table covers reducing a display to a pixel budget while keeping
 * its shape. The second covers fitting the fixed-width view into a display, with side bars once
 * the display is too wide. The last one covers zero padding in labels.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/ScreenFit.h"
#include "app/screens/Labels.h"

namespace lumo {
namespace {

// A display size, the size expected after the cap and whether it was reduced. Rows that name no
// budget use the normal one.
struct CapCase {
    int w, h;
    int expectW, expectH;
    bool reduced;
    float budget = ScreenFit::MaxPixels;
};
// GoogleTest finds this by argument-dependent lookup and prints the size in a failure instead of
// raw bytes, so it must stay in the namespace of the type.
void PrintTo(const CapCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class ResolutionCap : public testing::TestWithParam<CapCase> {};

TEST_P(ResolutionCap, KeepsShapeUnderTheLimit) {
    const CapCase& c = GetParam();
    const ScreenFit::Resolution r = ScreenFit::Cap(c.w, c.h, c.budget);
    EXPECT_EQ(r.width, c.expectW);
    EXPECT_EQ(r.height, c.expectH);
    EXPECT_EQ(r.reduced, c.reduced);
}

// Both sides are scaled by the square root of budget over pixels, then rounded. 1440 x 3200 is
// 4,608,000 pixels against 1,300,000, a factor of about 0.531, which gives 765 x 1700. Rounding
// can end slightly over the budget, here at 1,300,500.
INSTANTIATE_TEST_SUITE_P(Displays, ResolutionCap,
                         testing::Values(CapCase{1440, 3200, 765, 1700, true},  //
                                         CapCase{1080, 2400, 765, 1700, true},  //
                                         CapCase{1080, 1920, 855, 1520, true},  //
                                         CapCase{720, 1280, 720, 1280, false},  //
                                         CapCase{1000, 1300, 1000, 1300, false},  // exactly the limit
                                         // A window drawn by a software rasteriser.
                                         CapCase{540, 960, 237, 422, true, ScreenFit::SoftwareMaxPixels},
                                         CapCase{540, 1170, 215, 465, true, ScreenFit::SoftwareMaxPixels},
                                         CapCase{250, 400, 250, 400, false, ScreenFit::SoftwareMaxPixels}));

// The viewport is given as fractions of the display, the orthographic size as half the view's
// height in world units.
struct AspectCase {
    const char* name;
    float w, h;
    bool bars;
    float viewportX, viewportW;
    float orthographicSize, canvasHeight;
};
void PrintTo(const AspectCase& c, std::ostream* os) { *os << c.name; }

class AspectFit : public testing::TestWithParam<AspectCase> {};

TEST_P(AspectFit, ViewIs36UnitsWideWithBarsOnlyWhenWider) {
    const AspectCase& c = GetParam();
    const ScreenFit::Aspect a = ScreenFit::Fit(c.w, c.h);
    EXPECT_EQ(a.sideBars, c.bars);
    EXPECT_NEAR(a.viewport.x, c.viewportX, 1e-3f);
    EXPECT_NEAR(a.viewport.width, c.viewportW, 1e-3f);
    EXPECT_FLOAT_EQ(a.viewport.height, 1);
    EXPECT_NEAR(a.orthographicSize, c.orthographicSize, 1e-3f);
    EXPECT_NEAR(a.canvasHeight, c.canvasHeight, 1e-2f);
    EXPECT_LE(a.aspect, ScreenFit::MaxAspect);
}

// The widest shape without bars is 18:31, about 0.5806. A 3:4 tablet has 0.75, so the view takes
// 0.5806 / 0.75 = 0.7742 of the width and each bar half the rest, 0.1129. Below the limit the
// height follows the shape: 18 * 2340 / 1080 = 39. A minimised window of 0 x 0 must not divide by
// zero and gets the 18:31 values.
INSTANTIATE_TEST_SUITE_P(
    Displays, AspectFit,
    testing::Values(AspectCase{"tablet_3x4", 1536, 2048, true, 0.1129f, 0.7742f, 31, 1860},
                    AspectCase{"phone_9x19_5", 1080, 2340, false, 0, 1, 39, 2340},
                    AspectCase{"exactly_18x31", 1080, 1860, false, 0, 1, 31, 1860},
                    AspectCase{"landscape_window", 1920, 1080, true, 0.3367f, 0.3266f, 31, 1860},
                    AspectCase{"minimised_window", 0, 0, false, 0, 1, 31, 1860}),
    [](const testing::TestParamInfo<AspectCase>& i) { return std::string(i.param.name); });

struct LabelCase {
    std::string got, expected;
};

TEST(Labels, LevelsAndWavesHaveAtLeastTwoDigits) {
    const LabelCase cases[] = {
        {Labels::Level(7, false), "SECTOR 07"}, {Labels::Level(10, true), "BOSS 10"},
        {Labels::Level(100, true), "BOSS 100"}, {Labels::Level(42, false), "SECTOR 42"},
        {Labels::Wave(3), "WAVE 03"},           {Labels::Wave(12), "WAVE 12"},
        {Labels::TwoDigits(0), "00"},
    };
    // The padding is a minimum width: 7 becomes 07, while 100 keeps its three digits.
    for (const LabelCase& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
}  // namespace lumo
