/*
 * Checks the player's options from two sides: the aim arithmetic on its own, with no app behind
 * it, and then the running app, where an option has to reach the save, the views, the sound and
 * the layout. The app tests either write a save and launch with it, or launch first and step the
 * options through DialogActions, reading the effect back from the objects that use it. A test that
 * compares two saves shuts the app down between them, so that the second launch starts from its
 * own save.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/PlayerSettings.h"
#include "app/dialogs/DialogActions.h"
#include "app/dialogs/Modals.h"
#include "app/screens/AimControl.h"
#include "app/screens/GameScreen.h"
#include "engine/core/GameClock.h"
#include "engine/core/Haptics.h"
#include "engine/core/Node.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "progress/SaveManager.h"
#include "ui/Modal.h"
#include "ui/Ui.h"
#include "view/PostFx.h"
#include "view/Sfx.h"
#include "view/battle/BattleView.h"

namespace lumo {
namespace {

// The angle from the gun to an aim target, as the view turns the turret.
float AngleTo(Vec2 gun, Vec2 target) { return std::atan2(target.x - gun.x, target.y - gun.y); }

// One drag and the aim it should give. For the absolute case the expected angle is a filler: the
// test compares positions there and returns before reading it.
struct AimCase {
    const char* name;
    bool relative;
    float sensitivity;
    float dragX;     // canvas units right of where the finger went down
    float expected;  // the aim angle the drag asks for (relative), from 0.2 at the touch
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }

class RelativeAim : public ::testing::TestWithParam<AimCase> {};

TEST_P(RelativeAim, ADragTurnsTheAimByItsSidewaysMovement) {
    const AimCase& c = GetParam();
    AimControl aim;
    aim.relative = c.relative;
    aim.sensitivity = c.sensitivity;
    const Vec2 gun{18, 5};
    const Vec2 down{900, 1500};  // far from the turret: a relative aim does not care
    const Vec2 first = aim.Down(down, gun, 0.2f);
    // The finger also moves 300 units vertically, which must not change a relative aim. The cases
    // fix the scale: 270 units sideways at speed 1 turn the aim by 0.625, so 540 units at double
    // speed ask for 0.2 + 2.5 and are held at the limit of 1.25.
    const Vec2 moved = aim.Drag(down + Vec2{c.dragX, -300}, gun);
    // An absolute aim is the finger's own position in world units, canvas units divided by UnitPx,
    // so the start angle of 0.2 plays no part in it.
    if (!c.relative) {
        EXPECT_EQ(first, down / App::UnitPx) << "absolute aims at the finger";
        EXPECT_EQ(moved, (down + Vec2{c.dragX, -300}) / App::UnitPx);
        return;
    }
    EXPECT_NEAR(AngleTo(gun, first), 0.2f, 1e-5f) << "a finger going down keeps the aim";
    EXPECT_NEAR(AngleTo(gun, moved), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, RelativeAim,
    ::testing::Values(AimCase{"AbsoluteFollowsTheFinger", false, 1, 100, 0},
                      AimCase{"QuarterScreenRight", true, 1, 270, 0.2f + 0.625f},
                      AimCase{"QuarterScreenLeftAtHalfSpeed", true, 0.5f, -270, 0.2f - 0.3125f},
                      AimCase{"DoubleSpeedStopsAtTheLimit", true, 2, 540, 1.25f},
                      AimCase{"FarLeftStopsAtTheLimit", true, 1, -2000, -1.25f}),
    [](const auto& info) { return std::string(info.param.name); });

class Options : public AppFixture {
protected:
    // The save goes to disk before Launch, so the level starts with its options already in force.
    // The cast gives null when the current screen is not a GameScreen, which callers assert
    // against.
    GameScreen* StartGame(const SaveData& d) {
        WriteSave(d);
        Launch();
        App::I->StartLevel(1);
        Frames(1);
        return dynamic_cast<GameScreen*>(App::I->Current);
    }
    // World x of a named node's origin. An ASSERT cannot be used in a function that returns a
    // value, so a missing node is recorded as a failure and 0 is returned to keep the test from
    // dereferencing null.
    static float WorldX(const char* name) {
        Node* n = App::I->Current->GetNode()->FindInChildren(name);
        EXPECT_NE(n, nullptr) << name;
        return n ? n->WorldMatrix().MultiplyPoint({0, 0, 0}).x : 0;
    }
};

TEST_F(Options, LeftHandedSwapsTheItemColumnAndTheOverdriveButton) {
    for (const bool left : {false, true}) {
        SaveData d;
        d.leftHanded = left;
        ASSERT_NE(StartGame(d), nullptr);
        Frames(1);
        const float item = WorldX("Item0"), od = WorldX("Overdrive");
        if (left) {
            EXPECT_GT(item, od) << "items on the right";
        } else {
            EXPECT_LT(item, od) << "items on the left, as ever";
        }
        App::Shutdown();
    }
}

// Pulses for what the player feels, only with the option on.
TEST_F(Options, VibrationPulsesOnDamageGatesAndCoresOnlyWhenOn) {
    std::vector<int> pulses;
    // The backend keeps a reference to the local vector, which is why it is replaced at the end of
    // the test, before the vector goes out of scope.
    Haptics::SetBackend([&pulses](int ms) { pulses.push_back(ms); });
    for (const bool on : {true, false}) {
        pulses.clear();
        SaveData d;
        d.vibration = on;
        GameScreen* g = StartGame(d);
        ASSERT_NE(g, nullptr);
        GameClock::SetPaused(true);
        // Four events but three pulses expected: the coin is the one that stays silent. The whole
        // list is compared, so an extra pulse or a different order fails as well.
        g->OnFx({FxType::Hurt, 18, 6, 1, 0});
        g->OnFx({FxType::Coin, 18, 30, 5, 0});
        g->OnFx({FxType::GateBreak, 18, 30, 1, 0});
        g->OnFx({FxType::BossDeath, 18, 60, 0, 6});
        GameClock::SetPaused(false);
        if (on) {
            EXPECT_EQ(pulses, (std::vector<int>{40, 20, 120}));
        } else {
            EXPECT_TRUE(pulses.empty());
        }
        App::Shutdown();
    }
    Haptics::SetBackend({});
}

TEST_F(Options, EveryOptionCyclesSavesAndReachesThePresentation) {
    Launch();
    ASSERT_TRUE(UntilHome());
    std::vector<std::string> reasons;
    // Records the reason given with each save, to show that one option step makes one save.
    SaveManager::Saved.Add([&reasons](const std::string& r) { reasons.push_back(r); });
    using DialogActions::Option;
    EXPECT_EQ(DialogActions::NextOption(Option::Shake), "LOW");
    EXPECT_EQ(PostFx::I->settings.shake, ShakeLevel::Low);
    EXPECT_EQ(DialogActions::NextOption(Option::Flashing), "REDUCED");
    // Reduced flashing is checked in two places, because both the post effects and the stage have
    // a setting for it.
    EXPECT_TRUE(PostFx::I->settings.reduceFlashing);
    EXPECT_TRUE(App::I->Stage->settings.reduceFlashing);
    EXPECT_EQ(DialogActions::NextOption(Option::Colours), "DEUTAN");
    EXPECT_EQ(BattleView::Vision(), ColourVision::Deuteranopia);
    EXPECT_EQ(DialogActions::NextOption(Option::TextSize), "115%");
    EXPECT_FLOAT_EQ(Ui::TextScale(), 1.15f);
    EXPECT_EQ(DialogActions::NextOption(Option::Hand), "LEFT");
    EXPECT_EQ(DialogActions::NextOption(Option::Aim), "DRAG");
    EXPECT_EQ(DialogActions::NextOption(Option::AimSpeed), "150%");
    EXPECT_EQ(DialogActions::NextOption(Option::Vibration), "OFF");
    EXPECT_EQ(DialogActions::NextOption(Option::FrameRate), "DISPLAY");
    // Nine options were stepped once each, so nine saves are expected. This has to come before the
    // extra shake steps below, which would lengthen the list.
    EXPECT_EQ(reasons, std::vector<std::string>(9, "settings"));
    // Shake stands at LOW here, and two more steps carry it past the end of its values and round
    // to FULL.
    for (int i = 0; i < 2; i++) DialogActions::NextOption(Option::Shake);
    EXPECT_EQ(DialogActions::OptionText(Option::Shake), "FULL") << "after the last comes the first";

    const SaveData& d = SaveManager::Data();
    EXPECT_EQ(d.shake, SaveData::ShakeFull);
    EXPECT_TRUE(d.reduceFlashing && d.leftHanded && d.relativeAim && d.matchDisplayRate && !d.vibration);
    EXPECT_EQ(d.colourVision, SaveData::VisionDeuteranopia);
    EXPECT_EQ(d.textSize, 115);
    EXPECT_EQ(d.aimSensitivity, 150);
    // The vision is set through a static call and not through this test's app, so it is put back
    // for the tests that follow.
    BattleView::UseVision(ColourVision::Standard);
}

// The volume slider's ends are the switch: off at 0, "ON" at the top.
TEST_F(Options, VolumeStepsEndInTheSwitch) {
    Launch();
    ASSERT_TRUE(UntilHome());
    struct Step {
        int steps;
        const char* text;
        bool on;
    };
    // The steps run in order on one volume, 20 % apiece: 100 to 80, then three down to 20, then
    // off. A further step down stays at off, and nine steps up from 20 % stop at the top.
    const Step steps[] = {{-1, "80%", true}, {-3, "20%", true}, {-1, "OFF", false}, {-1, "OFF", false},
                          {1, "20%", true},  {9, "ON", true}};
    for (const Step& s : steps) {
        // The first argument picks the channel: false is the sound, true the music.
        DialogActions::StepVolume(false, s.steps);
        EXPECT_EQ(DialogActions::VolumeText(false), s.text) << s.steps;
        EXPECT_EQ(SaveManager::Data().sound, s.on);
        EXPECT_EQ(Sfx::Settings().SoundHeard(), s.on);
    }
    DialogActions::StepVolume(true, -2);
    EXPECT_FLOAT_EQ(Sfx::Settings().musicVolume, 0.6f);
    // The toggle returns the new state. It silences the music without touching the stored 60 %,
    // which is why the second toggle can bring that back.
    EXPECT_TRUE(DialogActions::ToggleMusic() == false);
    EXPECT_EQ(DialogActions::VolumeText(true), "OFF");
    EXPECT_TRUE(DialogActions::ToggleMusic());
    EXPECT_EQ(DialogActions::VolumeText(true), "60%") << "switching back on keeps the volume";
}

// Every text of the settings dialog and the HUD that fits its box at 100 % still fits at 130 %,
// none is smaller, and the ones with room grow.
TEST_F(Options, LayoutsHoldAtTheLargestTextSize) {
    // Launches a fresh app at the given text size, opens the settings over a running level and
    // measures the labels of both layers. The app is gone when it returns, so the result holds
    // copies and no nodes.
    auto measure = [this](int textSize) {
        SaveData d;
        d.textSize = textSize;
        StartGame(d);
        Frames(2);
        Modals::Settings();
        Frames(2);
        std::map<std::string, std::pair<float, bool>> sizes;  // path -> rendered size, fits
        // A std::function because the walk calls itself for the children; a plain lambda cannot
        // name itself.
        std::function<void(Node*, const std::string&)> walk = [&](Node* n, const std::string& path) {
            if (!n->ActiveSelf()) return;
            const std::string here = path + "/" + n->Name();
            if (auto* l = n->GetComponent<lumo::Label>(); l && !l->text.empty()) {
                const float size = l->RenderedSize();
                const lumo::Rect r = RectOf(n)->GetRect();
                // One unit of slack absorbs rounding. A box without width sets no limit, so its
                // text counts as fitting.
                const bool fits = l->CurrentLayout().Width() <= r.width + 1 || r.width <= 0;
                sizes[here + "#" + l->text] = {size, fits};
            }
            for (int i = 0; i < n->ChildCount(); i++) walk(n->Child(i), here);
        };
        walk(App::I->ModalLayer->GetNode(), "");
        walk(App::I->Current->GetNode(), "");
        Modal::CloseAll();
        App::Shutdown();
        return sizes;
    };
    const auto normal = measure(100);
    const auto large = measure(130);
    int grew = 0;
    for (const auto& [path, before] : normal) {
        const auto it = large.find(path);
        // The text is part of the key, so a label that reads differently in the two runs has no
        // partner and is passed over.
        if (it == large.end()) continue;
        EXPECT_GE(it->second.first, before.first - 0.01f) << path;
        // A label that already overflowed at 100 % is not held to fitting at 130 %.
        if (before.second) {
            EXPECT_TRUE(it->second.second) << path << " fits at 100 % but not at 130 %";
        }
        grew += it->second.first > before.first + 0.5f;
    }
    // Without this the test would also pass if the text size were ignored, since unchanged labels
    // satisfy both checks above.
    EXPECT_GT(grew, 10);
}

}  // namespace
}  // namespace lumo
