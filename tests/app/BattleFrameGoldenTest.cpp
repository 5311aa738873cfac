#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "driver/BattleDevMode.h"
#include "battle/Battle.h"
#include "battle/BattleDriver.h"
#include "engine/audio/Audio.h"
#include "engine/core/EngineRandom.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/gfx/Texture.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "levels/LevelGen.h"
#include "view/PostFx.h"
#include "view/Sfx.h"
#include "view/TexGen.h"
#include "view/battle/BattleView.h"

namespace lumo {
namespace {

constexpr int W = 360, H = 780;

std::string TestsDir() {
    const char* src = std::getenv("LUMO_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/app";
}
std::string GoldenPath() { return TestsDir() + "/golden/battle_boss.png"; }

// The committed frame's pixels, row 0 at the bottom, read with the engine's own PNG loader.
std::vector<Color32> LoadGolden(int& w, int& h) {
    const std::string assets = Resources::Root();
    Resources::SetRoot(TestsDir());
    std::vector<Color32> px;
    if (Texture* t = Resources::LoadTexture("golden/battle_boss")) {
        w = t->Width(), h = t->Height();
        px.assign(t->Pixels().begin(), t->Pixels().end());
    }
    Resources::SetRoot(assets);
    Resources::ResetForTests();
    return px;
}

// The big boss of level 5 a few seconds into its fight, with gates granted and an orbital strike
// called, drawn headless through the real stage camera, view, grid shader and bloom.
std::vector<Color32> RenderBossFrame(OffscreenContext& ctx) {
    Time::ResetForTests();
    Audio::ResetForTests();
    Sfx::Stop();
    PostFx::Stop();
    TexGen::ResetForTests();
    EngineRandom::Seed(7);
    DevBattleOptions o;
    o.level = 5;
    o.autopilot = true;
    o.interactive = false;
    BattleDevMode* dev = BuildDevBattle(o);

    auto b = std::make_unique<Battle>(LevelGen::Generate(5), Loadout{10, 10, 10, 10, nullptr});
    b->ViewTop = dev->view->ViewHeight;
    for (GateType g : {GateType::Multi, GateType::Multi, GateType::Laser, GateType::Lightning, GateType::Missile,
                       GateType::Wingman, GateType::Plasma})
        b->Grant(g);
    BattleDriver fast(*b, BattleDriver::AimMode::Auto);
    for (int i = 0; i < 60 * 120 && !b->boss.bossHover; i++) fast.Frame(1 / 60.0f);
    for (int i = 0; i < 60 * 3; i++) fast.Frame(1 / 60.0f);
    dev->view->Begin(*b);
    dev->battle = std::move(b);
    ctx.RunFrames(45, 1 / 60.0f, [&](int frame) {
        if (frame == 20) dev->battle->UseOrbital();
    });
    return ctx.ReadPixels();
}

// The context's end shuts the scene down; the services' static state goes with it.
void ForgetServices() {
    Sfx::Stop();
    PostFx::Stop();
    TexGen::ResetForTests();
}

// llvmpipe draws the same bytes on this machine every time, but its JIT picks the vector width
// and the sin/exp/pow code of the CPU it runs on, so another CPU may move a channel by a step or
// two and flip an anti-aliased edge pixel. The tolerance allows that and nothing more: a changed
// colour, shape, layer order or missing effect moves thousands of pixels by far more.
TEST(BattleFrameGolden, ABossFightLooksAsItDid) {
    auto ctx = OffscreenContext::Create(W, H);
    if (!ctx) GTEST_SKIP() << "no offscreen GLES context on this machine";
    const std::vector<Color32> frame = RenderBossFrame(*ctx);
    struct Cleanup {
        ~Cleanup() { ForgetServices(); }
    } cleanup;
    ASSERT_EQ(frame.size(), static_cast<size_t>(W * H));

    if (std::getenv("LUMO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(ctx->WritePng(GoldenPath()));
        GTEST_SKIP() << "golden frame written to " << GoldenPath();
    }
    int gw = 0, gh = 0;
    const std::vector<Color32> golden = LoadGolden(gw, gh);
    ASSERT_FALSE(golden.empty()) << "cannot read " << GoldenPath() << " (LUMO_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(gw, W);
    ASSERT_EQ(gh, H);

    long long sum = 0;
    int far = 0;
    for (size_t i = 0; i < frame.size(); i++) {
        const Color32 g = golden[i];
        const int d[3] = {std::abs(frame[i].r - g.r), std::abs(frame[i].g - g.g), std::abs(frame[i].b - g.b)};
        sum += d[0] + d[1] + d[2];
        far += std::max(d[0], std::max(d[1], d[2])) > 8;
    }
    const double mean = static_cast<double>(sum) / (3.0 * static_cast<double>(frame.size()));
    const double farShare = static_cast<double>(far) / static_cast<double>(frame.size());
    if (mean > 0.5 || farShare > 0.002) ctx->WritePng("battle_boss.actual.png");
    EXPECT_LE(mean, 0.5) << "mean channel difference; this frame is in battle_boss.actual.png";
    EXPECT_LE(farShare, 0.002) << far << " pixels differ by more than 8";
}

TEST(BattleFrameGolden, TheSameFrameTwice) {
    std::vector<Color32> first, second;
    {
        auto ctx = OffscreenContext::Create(W, H);
        if (!ctx) GTEST_SKIP() << "no offscreen GLES context on this machine";
        first = RenderBossFrame(*ctx);
    }
    ForgetServices();
    {
        auto ctx = OffscreenContext::Create(W, H);
        ASSERT_TRUE(ctx);
        second = RenderBossFrame(*ctx);
    }
    ForgetServices();
    EXPECT_TRUE(first == second) << "a fixed battle at a fixed dt draws the same bytes";
}

}  // namespace
}  // namespace lumo
