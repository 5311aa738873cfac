#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BattleViewFixture.h"
#include "levels/GateType.h"
#include "shared/Photometry.h"
#include "view/VisionSim.h"

namespace lumo {
namespace {

// The colours the player must tell apart besides the tints: core and generator, the shield ring
// whole and hurt.
const std::vector<std::pair<Color32, Color32>> FixedPairs = {
    {{255, 60, 90, 255}, {110, 180, 255, 255}},
    {{60, 150, 255, 255}, {255, 50, 80, 255}},
};

float SimulatedDistance(Color32 p, Color32 q, ColourVision v) {
    return Photometry::DeltaE(VisionSim::Simulate(Color::FromBytes(p), v), VisionSim::Simulate(Color::FromBytes(q), v));
}

// The smallest simulated difference between two tints, and which.
std::pair<float, std::string> Closest(const std::array<Color32, 11>& tints, ColourVision v) {
    std::pair<float, std::string> best{1e9f, ""};
    for (size_t i = 0; i < tints.size(); i++)
        for (size_t j = i + 1; j < tints.size(); j++) {
            const float d = SimulatedDistance(tints[i], tints[j], v);
            if (d < best.first) best = {d, std::to_string(i) + " and " + std::to_string(j)};
        }
    return best;
}

std::string VisionName(ColourVision v) {
    static const char* const names[] = {"Standard", "Deuteranopia", "Protanopia", "Tritanopia"};
    return names[static_cast<int>(v)];
}

class VisionPalette : public ::testing::TestWithParam<ColourVision> {};

// Every two tints (the gates' among them) stay apart as the eye of that vision type sees them.
TEST_P(VisionPalette, EveryTwoTintsStayApartUnderItsSimulation) {
    const ColourVision v = GetParam();
    const auto [d, which] = Closest(BattleView::Palette(v), v);
    EXPECT_GE(d, BattleView::MinVisionDeltaE) << "tints " << which;
    for (const auto& [p, q] : FixedPairs) EXPECT_GE(SimulatedDistance(p, q, v), BattleView::MinVisionDeltaE);
}

// The check has teeth: the game's own tints run together for each of these eyes.
TEST_P(VisionPalette, TheStandardTintsWouldNot) {
    if (GetParam() == ColourVision::Standard) GTEST_SKIP() << "the standard eye sees the standard tints";
    EXPECT_LT(Closest(BattleView::Palette(ColourVision::Standard), GetParam()).first, BattleView::MinVisionDeltaE);
}

INSTANTIATE_TEST_SUITE_P(Visions, VisionPalette,
                         ::testing::Values(ColourVision::Deuteranopia, ColourVision::Protanopia, ColourVision::Tritanopia,
                                           ColourVision::Standard),
                         [](const auto& info) { return VisionName(info.param); });

TEST(VisionSim, StandardIsUnchangedAndGreyStaysGrey) {
    const Color c{0.3f, 0.6f, 0.9f, 0.5f};
    EXPECT_EQ(VisionSim::Simulate(c, ColourVision::Standard), c);
    for (const ColourVision v : {ColourVision::Deuteranopia, ColourVision::Protanopia, ColourVision::Tritanopia}) {
        const Color g = VisionSim::Simulate({0.5f, 0.5f, 0.5f, 1}, v);
        EXPECT_NEAR(g.r, 0.5f, 0.01f);
        EXPECT_NEAR(g.g, 0.5f, 0.01f);
        EXPECT_NEAR(g.b, 0.5f, 0.01f);
    }
    // Red and green, far apart for most eyes, nearly meet for a deuteranope.
    EXPECT_LT(SimulatedDistance({200, 80, 0, 255}, {110, 130, 0, 255}, ColourVision::Deuteranopia), 10);
}

using ViewOptions = BattleViewTest;

TEST_F(ViewOptions, TintAndTheGridFollowTheChosenVision) {
    BattleView::UseVision(ColourVision::Tritanopia);
    EXPECT_EQ(BattleView::Tint(2), BattleView::Palette(ColourVision::Tritanopia)[2]);
    BattleView::UseVision(ColourVision::Standard);
    EXPECT_EQ(BattleView::Tint(2), (Color32{255, 230, 0, 255}));
}

// The alpha of every quad of a batch, added up (four vertices a quad).
int AlphaSum(const QuadBatch& q) {
    int sum = 0;
    for (int i = 0; i < q.quads; i++) sum += q.colors[static_cast<size_t>(4 * i)].a;
    return sum;
}

// With reduce flashing, a pulse wider than CalmRadius spreads the light of one that size, and the
// orbital pillars burn dimmer; off, both are as bright as ever.
TEST_F(ViewOptions, ReduceFlashingSoftensWidePulsesAndPillars) {
    struct Case {
        bool reduce;
        int pulses, pillar;  // the alpha they add
    };
    for (const Case c : {Case{false, 255 + 255, 2 * 255}, Case{true, 255 + 2, 2 * 76}}) {
        view->settings.reduceFlashing = c.reduce;
        Start(LevelGen::Generate(1));  // no pulses, no pillars
        view->Draw(0, 0);
        const int glowBefore = AlphaSum(view->Inspect().glow), beamsBefore = AlphaSum(view->Inspect().beams);
        view->Flash({18, 40}, 50, 50, 1, {255, 255, 255, 255});
        view->Flash({18, 40}, 2, 2, 1, {255, 255, 255, 255});
        view->Handle(Fx{FxType::Orbital, 18, 0, 4, 0});
        view->Draw(0, 0);
        EXPECT_EQ(AlphaSum(view->Inspect().glow) - glowBefore, c.pulses) << c.reduce;
        EXPECT_EQ(AlphaSum(view->Inspect().beams) - beamsBefore, c.pillar) << c.reduce;
    }
}

}  // namespace
}  // namespace lumo
