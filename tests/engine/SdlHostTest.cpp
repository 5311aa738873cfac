/*
 * Checks the arithmetic that fits a design window into the usable part of a display. Each named
 * case feeds one display size to FitWindow and compares the result exactly, then against the
 * available space.
 */
#include <gtest/gtest.h>

#include "engine/host/sdl/SdlHost.h"

namespace lumo {
namespace {

struct FitCase {
    const char* name;
    SdlHost::Size usable;
    SdlHost::Size expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitWindowTest : public ::testing::TestWithParam<FitCase> {};

// The 540 x 1170 design window, with 48 points kept for a title bar.
TEST_P(FitWindowTest, KeepsTheAspectAndNeverGrows) {
    const FitCase& c = GetParam();
    const SdlHost::Size got = SdlHost::FitWindow({540, 1170}, c.usable, 48);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_LE(got.height, std::max(1, c.usable.height - 48));
    EXPECT_LE(got.width, std::max(1, c.usable.width));
}

// Results round down: 1024 - 48 leaves 976, and 976 * 540 / 1170 = 450.46 gives 450. An empty
// display still yields 1 x 1. Names must stay unique and use only letters, digits and underscores,
// as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Displays, FitWindowTest,
                         ::testing::Values(FitCase{"sxga_1280x1024", {1280, 1024}, {450, 976}},
                                           FitCase{"wuxga_1920x1200", {1920, 1200}, {531, 1152}},
                                           FitCase{"uhd_keeps_design_size", {3840, 2160}, {540, 1170}},
                                           FitCase{"narrow_portrait_screen", {400, 2000}, {400, 866}},
                                           FitCase{"nothing_usable", {0, 0}, {1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo
