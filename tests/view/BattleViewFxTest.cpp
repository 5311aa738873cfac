/*
 * Feeds single effect events straight into a battle view through Handle, then reads the sparks,
 * debris, pulses, camera effects and voices they left behind. Time stands still unless a test
 * moves it: Time::Advance moves the clock alone, while the fixture's Frame also runs the view's
 * frame step and so renews the per-frame budgets. The later tests hand the view a fresh battle
 * through Start and check what Begin lights, resets and attaches.
 */
#include <gtest/gtest.h>

#include "BattleViewFixture.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/SpriteRenderer.h"

namespace lumo {
namespace {

TEST_F(BattleViewTest, HitsPastTheFortiethOfAFrameOnlyReachTheListener) {
    int heard = 0;
    view->OnFx = [&](const Fx&) { heard++; };
    // No Frame runs between these calls, so all forty draw on one frame's budget.
    for (int i = 0; i < 40; i++) view->Handle(Event(FxType::Hit));
    EXPECT_EQ(view->Inspect().sparks.Count(), 80) << "two sparks for each of the first forty";
    EXPECT_EQ(PlayingVoices(), 1) << "the others fall inside the hit sound's minimum gap";
    Time::Advance(0.1f);  // past that gap: a 41st hit with effects would sound again
    // Advancing the clock did not renew the budget, so this hit adds no sparks and no voice, yet
    // OnFx still hears it.
    view->Handle(Event(FxType::Hit));
    EXPECT_EQ(view->Inspect().sparks.Count(), 80);
    EXPECT_EQ(PlayingVoices(), 1);
    EXPECT_EQ(heard, 41);
    Frame(1 / 60.0f);  // a new frame gives a new budget
    // Counted again after the frame, since the first voice may have ended by now; the test
    // compares the difference, not a fixed number.
    const int before = PlayingVoices();
    view->Handle(Event(FxType::Hit));
    EXPECT_EQ(PlayingVoices(), before + 1);
}

TEST_F(BattleViewTest, DebrisBudgetThinsParticlesAndFlashesThenStops) {
    int heard = 0;
    view->OnFx = [&](const Fx&) { heard++; };
    // The budget thins out in steps: 49 * 3 + 61 = 208 particles from 110 events, while the
    // listener still hears all 111.
    for (int i = 0; i < 111; i++) view->Handle(Event(FxType::Debris, 18, 40, 2));
    // Three particles each for the first 49 events, one each for the next 61, none for the 111th.
    EXPECT_EQ(view->Inspect().debris.Count(), 49 * 3 + 61);
    EXPECT_EQ(view->Inspect().pulses.size(), 29u) << "the extra flash only for the first 29";
    EXPECT_EQ(heard, 111);
    for (const Pulse& p : view->Inspect().pulses) {
        EXPECT_TRUE(p.locked);
        EXPECT_EQ(p.color.a, 150);
    }
}

// One row of the quiet table: h multiplies the expected shake, chroma and flash, while hitStop and
// voices are the expected values themselves.
struct QuietCase {
    bool quiet;
    float h;
    float hitStop;
    int voices;
};

class QuietTest : public BattleViewTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietTest, QuietSilencesAndScalesTheCameraAndSkipsTheGateHitStop) {
    const QuietCase c = GetParam();
    view->Quiet = c.quiet;
    view->Handle(Event(FxType::Explosion, 18, 40, 0, 3));
    EXPECT_FLOAT_EQ(post->trauma, 0.32f * c.h);
    view->Handle(Event(FxType::GateBreak, 18, 40, 4));
    // Shakes keep the larger value and do not add up: loud goes from 0.32 to 0.5, quiet from 0.112
    // to 0.175.
    EXPECT_FLOAT_EQ(post->trauma, 0.5f * c.h);
    EXPECT_FLOAT_EQ(post->chroma, 0.008f * c.h);
    EXPECT_FLOAT_EQ(post->flash.a, 0.22f * c.h);
    EXPECT_FLOAT_EQ(post->stop, c.hitStop) << "the gate's hit-stop is skipped when quiet";
    // The gate's tint goes to the flash as byte / 255.
    EXPECT_FLOAT_EQ(post->flash.r, 255 / 255.0f);
    EXPECT_FLOAT_EQ(post->flash.g, 43 / 255.0f);
    EXPECT_FLOAT_EQ(post->flash.b, 214 / 255.0f);
    // The shock expects 0.9 in both rows, without h, and it exceeds the 0.5 or 0.175 already
    // there, so it shows in the result.
    view->Handle(Event(FxType::Shock, 18, 40, 0, 10));
    EXPECT_FLOAT_EQ(post->trauma, 0.9f) << "camera calls the table does not mark keep their strength";
    EXPECT_EQ(PlayingVoices(), c.voices);
}

INSTANTIATE_TEST_SUITE_P(Modes, QuietTest,
                         ::testing::Values(QuietCase{false, 1, 0.05f, 3}, QuietCase{true, 0.35f, 0, 0}),
                         [](const auto& info) { return info.param.quiet ? "Quiet" : "Loud"; });

TEST_F(BattleViewTest, WingmanMuzzleFlashesWithoutSound) {
    // An amount of -1 marks the wingman's shot: only wingFlash is set, and the main gun's muzzle
    // and recoil stay at 0.
    view->Handle(Event(FxType::Muzzle, 11, 6, 0, -1));
    EXPECT_FLOAT_EQ(view->Inspect().wingFlash, 0.05f);
    EXPECT_FLOAT_EQ(view->Inspect().muzzle, 0);
    EXPECT_FLOAT_EQ(view->Inspect().recoil, 0);
    EXPECT_EQ(PlayingVoices(), 0);
    view->Handle(Event(FxType::Muzzle, 18, 7, 0, 0));
    EXPECT_FLOAT_EQ(view->Inspect().muzzle, 0.05f);
    EXPECT_FLOAT_EQ(view->Inspect().recoil, 1);
    EXPECT_EQ(PlayingVoices(), 1);
}

TEST_F(BattleViewTest, DeflectSoundKeepsItsOwnGapOnUnscaledTime) {
    Time::SetTimeScale(0);  // paused: only unscaled time moves
    Time::Advance(1);
    view->Handle(Event(FxType::Deflect));
    EXPECT_EQ(PlayingVoices(), 1);
    // The field holds the unscaled time at which the next deflect may sound: 1 + 0.12. So 1.11
    // stays silent and 1.13 plays the second voice.
    EXPECT_FLOAT_EQ(view->Inspect().deflectSound, 1.12f);
    // 0.11 s later the sound's own 0.1 s gap has passed, but the deflect gap has not.
    Time::Advance(0.11f);
    view->Handle(Event(FxType::Deflect));
    EXPECT_EQ(PlayingVoices(), 1);
    Time::Advance(0.02f);
    view->Handle(Event(FxType::Deflect));
    EXPECT_EQ(PlayingVoices(), 2);
    // Three events with three sparks each; the sound gap holds back only the voice.
    EXPECT_EQ(view->Inspect().sparks.Count(), 9) << "the flash and sparks come every time";
}

TEST_F(BattleViewTest, EggSparksTakeHueColoursRoundedToBytes) {
    view->Handle(Event(FxType::Egg, 18, 40));
    ASSERT_EQ(view->Inspect().sparks.Count(), 40);
    // Hue 1/24 at saturation 0.6: (1, 0.55, 0.4) -> (255, 140.25, 102) -> (255, 140, 102).
    const Color32 c = view->Inspect().sparks.At(1).color;
    EXPECT_EQ(c.r, 255);
    // Hue 1/24 lies a quarter of the way from red to yellow, so green is 1 - 0.6 * (1 - 0.25) =
    // 0.55, and blue sits at the floor of 1 - 0.6 = 0.4.
    EXPECT_EQ(c.g, 140);
    EXPECT_EQ(c.b, 102);
    EXPECT_FLOAT_EQ(view->Inspect().caliberFlash, 1);
}

TEST_F(BattleViewTest, CameraCallsNeedThePostProcessing) {
    Scene::Destroy(post);
    // The flush completes the destruction now, so the instance is gone before the first event is
    // handled.
    Scene::FlushDestroyed();
    ASSERT_EQ(PostFx::I, nullptr);
    int heard = 0;
    view->OnFx = [&](const Fx&) { heard++; };
    // Walks the event types by number from 0. With no PostFx instance, a camera call that used it
    // unchecked would break here; the final count shows that each event still reached the
    // listener.
    for (int t = 0; t < FxTypeCount; t++) view->Handle(Event(static_cast<FxType>(t), 18, 40, 3, 2));
    EXPECT_EQ(heard, FxTypeCount);
}

// A chapter as the level stores it, and the index of the stage light it must select.
struct ChapterCase {
    int chapter;
    int light;
};

class ChapterLightTest : public BattleViewTest, public ::testing::WithParamInterface<ChapterCase> {};

TEST_P(ChapterLightTest, BeginLightsTheStageForTheChapter) {
    const ChapterCase c = GetParam();
    EXPECT_EQ(BattleView::ChapterIndex(c.chapter), c.light);
    LevelData L = LevelGen::Generate(1);
    // Only the chapter differs from the generated level, so the colours checked below depend on
    // nothing else in it.
    L.chapter = c.chapter;
    Start(std::move(L));
    const Color light = BattleView::ChapterLight()[static_cast<size_t>(c.light)];
    EXPECT_EQ(view->Inspect().gridMat.GetColor("_Ambient"), light);
    EXPECT_EQ(view->Inspect().haze.color, (Color{light.r, light.g, light.b, 0.26f}));
    Color back{0.62f, 0.62f, 0.7f, 1};
    // Lights above 9 pull the skyline colour 40 % of the way towards three quarters of the light.
    // Alpha follows the same mix: 1 + (0.75 - 1) * 0.4 = 0.9.
    if (c.light > 9)
        back = {0.62f + (0.75f * light.r - 0.62f) * 0.4f, 0.62f + (0.75f * light.g - 0.62f) * 0.4f,
                0.7f + (0.75f * light.b - 0.7f) * 0.4f, 1 + (0.75f - 1) * 0.4f};
    EXPECT_EQ(view->Inspect().bg.color, back) << "Begin's colour replaces Build's white for the skyline too";
}

// Chapters outside the table are clamped to its ends: -1 takes light 0 and 25 takes light 19.
INSTANTIATE_TEST_SUITE_P(Chapters, ChapterLightTest,
                         ::testing::Values(ChapterCase{-1, 0}, ChapterCase{0, 0}, ChapterCase{12, 12},
                                           ChapterCase{19, 19}, ChapterCase{25, 19}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -1 becomes
                             // NegativeLight0; 19 and 25 share a light but keep distinct names
                             // through the chapter.
                             const int ch = info.param.chapter;
                             return (ch < 0 ? std::string("Negative") : "Chapter" + std::to_string(ch)) + "Light" +
                                    std::to_string(info.param.light);
                         });

TEST_F(BattleViewTest, BeginPreparesTheStageAndReplacesTheBattle) {
    // The freeze must build up over a few frames first, or the later check that Begin sets frozen
    // to 0 would prove nothing.
    battle->freeze = 1;
    for (int i = 0; i < 3; i++) Frame(0.1f);
    ASSERT_GT(view->Inspect().frozen, 0);
    view->Handle(Event(FxType::Explosion, 18, 40, 0, 3));
    view->Handle(Event(FxType::Orbital, 9, 0));
    post->overdrive = 0.7f;
    LevelData L = LevelGen::Generate(5);
    // Read before the level is moved into Start, because L must not be relied on afterwards.
    const int rows = L.rows;
    Start(std::move(L));
    // The camera's half height of 39 gives a view 78 tall; the aim starts at its top, in the
    // middle of the 36 units of width.
    EXPECT_FLOAT_EQ(battle->ViewTop, 78);
    EXPECT_EQ(view->AimTarget, (Vec2{18, 78}));
    EXPECT_EQ(view->Inspect().sparks.Count(), 0);
    EXPECT_TRUE(view->Inspect().pulses.empty());
    EXPECT_TRUE(view->Inspect().pillars.empty());
    EXPECT_FLOAT_EQ(view->Inspect().frozen, 0);
    EXPECT_FLOAT_EQ(post->overdrive, 0);
    EXPECT_EQ(view->Inspect().gridMat.GetVector("_Size"), (Vec4{36, static_cast<float>(rows), 1 / 36.0f, 1 / static_cast<float>(rows)}));
    // The grid is filled by the frame step, so one is run before counting quads; the clock need
    // not move.
    view->Frame();
    EXPECT_GT(view->Inspect().grid.quads, 0);
    // End lets go of the battle and empties the grid. The fixture's TearDown calls End again, so a
    // second call without a battle has to work too.
    view->End();
    EXPECT_EQ(view->B, nullptr);
    EXPECT_EQ(view->Inspect().grid.quads, 0);
}

}  // namespace
}  // namespace lumo
