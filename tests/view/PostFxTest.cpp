/*
 * Steps PostFx by hand, without rendering, and checks how its effects start, fade and share the
 * time scale. For time, pause comes before hit-stop, hit-stop before slow motion, and normal speed
 * is what remains. Shake, kick and flash are limited by the player's settings as they are
 * requested, then fade with each Step. The time scale and the PostFx instance are global, so the
 * fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/GameClock.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "shared/Photometry.h"
#include "view/PostFx.h"

namespace lumo {
namespace {

class PostFxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::ResetForTests();
        PostFx::Stop();
        Node* cam = Node::Create("Main Camera");
        cam->AddComponent<Camera>();
        fx = cam->AddComponent<PostFx>();
    }
    void TearDown() override {
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
        PostFx::Stop();
        Time::ResetForTests();
    }
    // Steps the effects by dt and returns the time scale they set.
    float Frame(float dt) {
        // dt goes in unclamped; Step itself limits long frames.
        t += dt;
        const float s = fx->Step(dt, t);
        // Checked on each frame, so the returned scale and the global one cannot drift apart in
        // any test.
        EXPECT_EQ(Time::TimeScale(), s);
        return s;
    }
    PostFx* fx = nullptr;
    float t = 0;
};

// No frame has run yet: adding the component is enough to set the instance.
TEST_F(PostFxTest, WakingSetsTheInstance) { EXPECT_EQ(PostFx::I, fx); }

TEST_F(PostFxTest, HitStopTakesPrecedenceThenSlowMotionResumes) {
    fx->SlowMo(0.3f, 0.5f);
    fx->HitStop(0.05f);
    fx->HitStop(0.1f);
    EXPECT_FLOAT_EQ(fx->stop, 0.1f) << "the longer hit-stop wins";
    // The argument is the frame time, the expected value the hit-stop's time scale. The stop runs
    // 0.1, 0.06, 0.02, so three frames are held.
    EXPECT_FLOAT_EQ(Frame(0.04f), 0.04f);
    EXPECT_FLOAT_EQ(Frame(0.04f), 0.04f);
    EXPECT_FLOAT_EQ(Frame(0.04f), 0.04f) << "0.02 s were left";
    EXPECT_FLOAT_EQ(fx->slowTimer, 0.5f) << "slow motion waits during a hit-stop";
    EXPECT_FLOAT_EQ(Frame(0.04f), 0.3f);
    // Slow motion still has its full 0.5 s when the stop ends: 0.5 / 0.04 = 12.5, so 13 frames run
    // at 0.3, one above and twelve here.
    for (int i = 0; i < 12; i++) EXPECT_FLOAT_EQ(Frame(0.04f), 0.3f);
    EXPECT_FLOAT_EQ(Frame(0.04f), 1.0f);
}

TEST_F(PostFxTest, LongFramesCountAsAtMostFiftyMilliseconds) {
    fx->HitStop(0.1f);
    EXPECT_FLOAT_EQ(Frame(1.0f), 0.04f);
    // The one-second frame took only 0.05 s off the stop.
    EXPECT_FLOAT_EQ(fx->stop, 0.05f);
    fx->Flash({1, 1, 1, 1}, 1);
    Frame(1.0f);
    // The flash loses 2.2 of alpha per second, here 0.11, and fades even while the hit-stop is
    // still running.
    EXPECT_FLOAT_EQ(fx->flash.a, 1 - 2.2f * 0.05f);
}

TEST_F(PostFxTest, SlowMoReplacesScaleAndTime) {
    fx->SlowMo(0.3f, 2);
    // Unlike a hit-stop, the latest call wins even when it is shorter: 0.1 s lasts two frames of
    // 0.05 s.
    fx->SlowMo(0.6f, 0.1f);
    EXPECT_FLOAT_EQ(fx->slowScale, 0.6f);
    EXPECT_FLOAT_EQ(fx->slowTimer, 0.1f);
    EXPECT_FLOAT_EQ(Frame(0.05f), 0.6f);
    EXPECT_FLOAT_EQ(Frame(0.05f), 0.6f);
    EXPECT_FLOAT_EQ(Frame(0.05f), 1.0f);
}

TEST_F(PostFxTest, PauseFreezesTimeAndPendingEffects) {
    fx->HitStop(0.1f);
    fx->SlowMo(0.5f, 1);
    GameClock::SetPaused(true);
    for (int i = 0; i < 10; i++) EXPECT_EQ(Frame(0.05f), 0.0f);
    EXPECT_FLOAT_EQ(fx->stop, 0.1f);
    EXPECT_FLOAT_EQ(fx->slowTimer, 1.0f);
    // ResetTime drops the pending effects but respects the pause, so the scale stays 0 until the
    // game is resumed.
    fx->ResetTime();
    EXPECT_EQ(fx->stop, 0);
    EXPECT_EQ(fx->slowTimer, 0);
    EXPECT_EQ(Time::TimeScale(), 0) << "still paused";
    GameClock::SetPaused(false);
    // Brings the scale back to 1 at once, without waiting for a Step.
    fx->ResetTime();
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(Frame(0.05f), 1.0f);
}

TEST_F(PostFxTest, WeakerFlashIsIgnoredStrongerReplaces) {
    fx->Flash({1, 0, 0, 1}, 0.9f);
    while (fx->flash.a > 0.5f + 1e-4f) Frame(0.01f);
    fx->Flash({0, 1, 0, 1}, 0.3f);
    EXPECT_EQ(fx->flash.r, 1);
    // Each step fades 0.022, so the loop passes from 0.504 to 0.482; the tolerance covers that
    // overshoot.
    EXPECT_NEAR(fx->flash.a, 0.5f, 0.03f);
    fx->Flash({0, 1, 0, 1}, 0.6f);
    EXPECT_EQ(fx->flash, (Color{0, 1, 0, 0.6f}));
}

TEST_F(PostFxTest, ShakeIsCappedAndDoesNotAccumulate) {
    fx->Shake(0.3f);
    fx->Shake(0.3f);
    fx->Shake(0.2f);
    // The strongest request is kept: two shakes of 0.3 do not make 0.6, and a weaker one changes
    // nothing.
    EXPECT_FLOAT_EQ(fx->trauma, 0.3f);
    fx->Shake(5);
    EXPECT_EQ(fx->trauma, 1);
}

TEST_F(PostFxTest, ShakeMovesTheCameraAroundHomeWithinItsReach) {
    fx->SetHome({18, 39, -10});
    Node* cam = fx->GetNode();
    EXPECT_EQ(cam->Position(), Vec3(18, 39, -10));
    fx->Shake(1);
    float maxOff = 0;
    for (int i = 0; i < 40; i++) {
        // Refilled before each frame so that the offset is always measured near full strength.
        fx->trauma = 1;
        Frame(0.01f);
        const Vec3 p = cam->Position();
        EXPECT_EQ(p.z, -10);
        maxOff = std::max({maxOff, std::abs(p.x - 18), std::abs(p.y - 39)});
    }
    EXPECT_GT(maxOff, 0.01f);
    // Trauma fades by 2.4 per second before it is used and the reach grows with its square: 1.3 *
    // 0.976 * 0.976 is about 1.238 units on either axis.
    EXPECT_LE(maxOff, 1.3f * (1 - 2.4f * 0.01f) * (1 - 2.4f * 0.01f) + 1e-4f);
    fx->trauma = 0;
    Frame(0.01f);
    EXPECT_EQ(cam->Position(), Vec3(18, 39, -10)) << "no trauma, camera at rest";
}

// Every camera shake and kick goes through the player's shake level.
struct ShakeCase {
    ShakeLevel level;
    float trauma, chroma;
};

TEST_F(PostFxTest, ShakeLevelScalesEveryShakeAndKick) {
    const ShakeCase cases[] = {{ShakeLevel::Full, 0.8f, 0.02f}, {ShakeLevel::Low, 0.4f, 0.01f}, {ShakeLevel::Off, 0, 0}};
    for (const ShakeCase& c : cases) {
        // Shake and Kick keep the larger value, so what is left from the Full row would hide the
        // weaker results of the next ones.
        fx->trauma = fx->chroma = 0;
        fx->settings.shake = c.level;
        fx->Shake(0.8f);
        fx->Kick(0.02f);
        EXPECT_FLOAT_EQ(fx->trauma, c.trauma) << static_cast<int>(c.level);
        EXPECT_FLOAT_EQ(fx->chroma, c.chroma) << static_cast<int>(c.level);
        fx->SetHome({18, 39, -10});
        Frame(0.01f);
        const Vec3 p = fx->GetNode()->Position();
        if (c.level == ShakeLevel::Off) {
            EXPECT_EQ(p, Vec3(18, 39, -10)) << "no shake, the camera stays home";
        }
    }
}

// However fast the events come, no more than three flashes start in any second.
TEST_F(PostFxTest, AFourthFlashWithinASecondIsDropped) {
    std::vector<float> started;
    for (int frame = 0; frame < 150; frame++) {
        const float before = fx->flash.a;
        if (frame % 6 == 0) fx->Flash({1, 0.1f, 0.2f, 1}, 0.3f);  // a hit every 0.1 s
        // A start is a rise of at least OnsetRise within one call; smaller top-ups and dropped
        // flashes are not counted.
        if (fx->flash.a - before >= PostFx::OnsetRise) started.push_back(static_cast<float>(frame) / 60);
        Frame(1.0f / 60);
    }
    // Makes sure the loop below has pairs to compare; with three starts or fewer it would pass
    // without checking anything.
    ASSERT_GE(started.size(), 6u);
    // If each start comes at least a second after the third one before it, no shorter span can
    // hold four.
    for (size_t i = 3; i < started.size(); i++) EXPECT_GE(started[i] - started[i - 3], 1.0f - 1e-4f) << i;
    // A flash that only tops up one still showing is no new flash and is never dropped.
    fx->flash = {1, 1, 1, 0.25f};
    fx->Flash({1, 1, 1, 1}, 0.3f);
    EXPECT_FLOAT_EQ(fx->flash.a, 0.3f);
}

// With reduce flashing the overlay never changes a pixel by a flash's worth, whatever is under it.
TEST_F(PostFxTest, ReducedFlashesStayUnderTheFlashThresholds) {
    const Color colours[] = {{1, 1, 1, 1}, {1, 0.1f, 0.2f, 1}, {0.4f, 0.95f, 1, 1}, {1, 0.2f, 0.85f, 1}, {0.3f, 1, 1, 1}};
    fx->settings.reduceFlashing = true;
    for (const Color& c : colours) {
        // A flash weaker than the one showing is ignored, so the previous colour must be cleared
        // first.
        fx->flash = {0, 0, 0, 0};
        fx->Flash(c, 0.9f);
        const float a = fx->flash.a;
        EXPECT_GT(a, 0.02f) << "still a visible flash";
        EXPECT_LT(a, 0.9f);
        // Tries greys from black to about 0.9, because the change a flash makes depends on what
        // lies under it.
        for (float g = 0; g <= 0.9f; g += 0.05f) {
            const Color under{g, g, g, 1};
            // A plain mix by alpha: white at 0.1 over a grey of 0.5 gives 0.55.
            const Color over{g + (c.r - g) * a, g + (c.g - g) * a, g + (c.b - g) * a, 1};
            EXPECT_LT(std::abs(Photometry::RelativeLuminance(over) - Photometry::RelativeLuminance(under)),
                      Photometry::FlashChange);
            // Red is measured separately, since a saturated red can change a lot while luminance
            // barely moves.
            EXPECT_LT(std::abs(Photometry::RedValue(over) - Photometry::RedValue(under)), Photometry::RedChange);
        }
    }
    fx->settings.reduceFlashing = false;
    fx->flash = {0, 0, 0, 0};
    fx->Flash({1, 1, 1, 1}, 0.9f);
    EXPECT_FLOAT_EQ(fx->flash.a, 0.9f) << "off, the flash is as strong as ever";
}

TEST_F(PostFxTest, KickDecaysExponentially) {
    fx->Kick(0.01f);
    fx->Kick(0.005f);
    EXPECT_FLOAT_EQ(fx->chroma, 0.01f);
    Frame(0.05f);
    // The rate is 7 per second: after 0.05 s, 0.01 falls to about 0.00705. The frame sits exactly
    // at the step limit, so nothing is cut off.
    EXPECT_NEAR(fx->chroma, 0.01f * std::exp(-7 * 0.05f), 1e-7);
}

TEST_F(PostFxTest, BloomChainStartsAtAQuarterWithAtMostFiveLevels) {
    struct Case { int w, h, levels; };
    // Sizes start at a quarter and halve while the shorter side is at least 8. For 540 that is
    // 135, 67, 33, 16, 8, so five levels; 1080 would allow a sixth but is capped; 31 gives 7, so
    // none.
    const Case cases[] = {{1080, 2340, 5}, {540, 1170, 5}, {64, 64, 2}, {32, 32, 1}, {31, 400, 0}, {16, 16, 0}};
    for (const Case& c : cases) EXPECT_EQ(PostFx::ChainLevels(c.w, c.h), c.levels) << c.w << "x" << c.h;
}

TEST_F(PostFxTest, PostMaterialHasFivePasses) {
    ASSERT_NE(fx->mat, nullptr) << "Shaders/LumoPost did not load";
    EXPECT_EQ(fx->mat->GetShader()->PassCount(), 5);
    // The camera runs the effect through this hook, so an empty one would leave the picture
    // without bloom or flash.
    EXPECT_TRUE(static_cast<bool>(fx->GetNode()->GetComponent<Camera>()->postProcess));
}

}  // namespace
}  // namespace lumo
