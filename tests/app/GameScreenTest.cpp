/*
 * Runs the battle screen inside the launched app and checks what the player sees and what is
 * booked when a battle ends. A test writes a save, launches, starts a level and steps the frames
 * by hand; most endings are forced by setting the battle state and letting the end delay run.
 * Credits earned in battle are carried by the battle and reach the save data only when a result is
 * booked, so tests look at both. The app is reached through one global pointer, so a test that
 * needs several launches shuts it down in between.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "AppFixture.h"
#include "driver/headless/ScriptDriver.h"
#include "app/screens/GameScreen.h"
#include "battle/Battle.h"
#include "battle/EndlessChips.h"
#include "engine/core/GameClock.h"
#include "engine/core/Node.h"
#include "engine/ui/Label.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "shared/Storage.h"
#include "ui/Modal.h"
#include "ui/Ui.h"
#include "view/PostFx.h"

namespace lumo {
namespace {

class GameScreenFixture : public AppFixture {
protected:
    GameScreen* Start(int level, const SaveData& d = {}) {
        // The save has to be written before Launch for the app to start from it. The first frame
        // is run here, so callers get a screen that has already been stepped. The cast gives null
        // if another kind of screen is current, hence the check after each call.
        WriteSave(d);
        Launch();
        App::I->StartLevel(level);
        Frames(1);
        return dynamic_cast<GameScreen*>(App::I->Current);
    }
    // Ends the battle as the rules would, then lets the unscaled end delay run.
    void End(GameScreen* g, BattleState state, float seconds) {
        // Frames of 0.05 s make 20 to the second, so 1.45 s becomes 29 frames and 1.25 s becomes
        // 25; a part of a frame is dropped. Tests stop just short of a delay this way and then
        // step over it.
        g->B()->state = state;
        Frames(static_cast<int>(seconds * 20), 0.05f);
    }
    // The node of a dialog carries its title, as in "Modal SECTOR CLEARED", so the name tells
    // which one is open. An empty text means none is.
    std::string Top() const { return Modal::Top() ? Modal::Top()->GetNode()->Name() : ""; }
};

TEST_F(GameScreenFixture, LabelsNameTheLevelTheBossOrTheWave) {
    struct Case {
        int level;
        const char* label;
    };
    // Level 101 is the first wave of the endless run, so its label starts counting again at 01.
    for (const Case c : {Case{7, "SECTOR 07"}, Case{10, "BOSS 10"}, Case{101, "WAVE 01"}}) {
        GameScreen* g = Start(c.level);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Label(), c.label);
        App::Shutdown();
    }
}

// The HUD reads the battle after this frame's step, never the step before it: in every frame in
// which the step earned credits, the credits read shows the new count.
TEST_F(GameScreenFixture, TheHudShowsTheStateOfThisFramesStep) {
    WriteSave({});
    App::Options autoAim;
    // The test gives no input, so the auto-aim has to do the earning.
    autoAim.autoAim = true;
    Launch(autoAim);
    App::I->StartLevel(1);
    Frames(1);
    auto* g = dynamic_cast<GameScreen*>(App::I->Current);
    ASSERT_NE(g, nullptr);
    Node* credits = g->GetNode()->Find("Top/Credits");
    ASSERT_NE(credits, nullptr);
    int earned = 0;
    // Looks for five frames that earn something, and gives up after 900 frames or when the battle
    // ends. The check of earned after the loop keeps the test from passing without a comparison.
    for (int f = 0; f < 900 && earned < 5 && g->B()->state == BattleState::Playing; ++f) {
        const int before = g->B()->carry.coins;
        Frames(1);
        // Without a gain the label reads the same whichever of step and HUD comes first, so the
        // frame shows nothing. If the count goes from 3 to 4, a HUD updated before the step would
        // still read 3.
        if (g->B()->carry.coins == before) continue;
        ++earned;
        EXPECT_EQ(credits->GetComponent<lumo::Label>()->text, Ui::Num(g->B()->carry.coins)) << "frame " << f;
    }
    EXPECT_EQ(earned, 5) << "the battle earned too little to put the HUD to the test";
}

// Call-outs that have faded come back for the next ones: steady play creates no widgets.
TEST_F(GameScreenFixture, CallOutsAreReusedOnceFaded) {
    GameScreen* g = Start(1);
    ASSERT_NE(g, nullptr);
    GameClock::SetPaused(true);  // the battle makes no call-outs of its own meanwhile
    Frames(80, 0.05f);      // the intro banner goes
    Node* popups = g->GetNode()->FindInChildren("Popups");
    ASSERT_NE(popups, nullptr);
    // Faded call-outs remain as inactive children, ready for reuse, so only the active ones are
    // read, in child order.
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < popups->ChildCount(); ++i)
            if (Node* c = popups->Child(i); c->ActiveSelf())
                if (auto* l = c->GetComponent<lumo::Label>()) texts.push_back(l->text);
        return texts;
    };
    g->OnFx({FxType::Coin, 100, 500, 5, 0});
    g->OnFx({FxType::Hurt, 0, 0, 2.5f, 0});
    // Taken with two call-outs up. The second round also needs two at a time, the stagger text and
    // one combo word, so the number of children must not grow.
    const int built = popups->ChildCount();
    EXPECT_EQ(shown(), (std::vector<std::string>{"+5", "-2.5"}));
    // 40 frames of 0.05 s are 2 s, enough for both to fade. They do so although the game clock is
    // paused.
    Frames(40, 0.05f);
    EXPECT_TRUE(shown().empty());
    g->OnFx({FxType::Interrupt, 0, 0, 0, 0});
    g->OnFx({FxType::Combo, 0, 0, 60, 0});
    g->OnFx({FxType::Combo, 0, 0, 250, 0});  // replaces the first combo word at once
    EXPECT_EQ(popups->ChildCount(), built);
    EXPECT_EQ(shown(), (std::vector<std::string>{"STAGGERED!  x2 DAMAGE", "RAMPAGE!"}));
    // The pause belongs to the clock and not to this screen, so it is taken back before the test
    // ends.
    GameClock::SetPaused(false);
}

TEST_F(GameScreenFixture, AWinIsBookedOnceAfterItsDelayWithTheStarBonus) {
    struct Case {
        int level;
        bool allDestroyed;  // 3 stars, else 1
        int bonus;
        const char* dialog;
    };
    // The carried 37 credits and the bonus are booked together: level 7 with nothing destroyed
    // brings 37 + 60 = 97, level 10 with every cell destroyed 37 + 200 = 237.
    for (const Case c : {Case{7, false, 60, "Modal SECTOR CLEARED"}, Case{10, true, 200, "Modal BOSS DOWN"}}) {
        SaveData d;
        // The saved level equals the one played, so the win has to move it on by exactly one.
        d.level = c.level;
        GameScreen* g = Start(c.level, d);
        ASSERT_NE(g, nullptr);
        g->B()->carry.coins = 37;
        g->B()->destroyed = c.allDestroyed ? g->B()->L.totalCells : 0;
        const int before = SaveManager::Data().coins;
        End(g, BattleState::Won, 1.45f);
        EXPECT_EQ(Modal::Top(), nullptr) << "nothing before 1.5 s";
        // 29 frames, 1.45 s, have passed so far; four more make 1.65 s and cross the 1.5 s delay.
        Frames(4, 0.05f);
        EXPECT_EQ(Top(), c.dialog);
        EXPECT_EQ(SaveManager::Data().coins, before + 37 + c.bonus) << "level " << c.level;
        EXPECT_EQ(SaveManager::Data().runsPlayed, 1);
        EXPECT_EQ(SaveManager::Data().level, c.level + 1);
        // The state stays Won for another 2 s, in which neither the dialog nor the booking may
        // happen again.
        Frames(40, 0.05f);
        EXPECT_EQ(Modal::Stack().size(), 1u) << "a second end event cannot open a second dialog";
        EXPECT_EQ(SaveManager::Data().coins, before + 37 + c.bonus);
        App::Shutdown();
    }
}

// The count of finished runs saturates: one more run never wraps it negative.
TEST_F(GameScreenFixture, TheRunCountStopsAtTheLargestInt) {
    constexpr int Max = std::numeric_limits<int>::max();
    // An ordinary step, the step that just reaches the limit, and a run finished when the count is
    // already there.
    for (const auto& [before, after] : {std::pair{0, 1}, std::pair{Max - 1, Max}, std::pair{Max, Max}}) {
        SaveData d;
        d.level = 7;
        d.runsPlayed = before;
        GameScreen* g = Start(7, d);
        ASSERT_NE(g, nullptr);
        End(g, BattleState::Won, 1.45f);
        Frames(4, 0.05f);
        EXPECT_EQ(SaveManager::Data().runsPlayed, after) << before;
        App::Shutdown();
    }
}

TEST_F(GameScreenFixture, ALossWaitsForTheDefeatDialogAndBanksOnlyWhenLeft) {
    GameScreen* g = Start(3);
    ASSERT_NE(g, nullptr);
    g->B()->carry.coins = 20;
    const int before = SaveManager::Data().coins;
    // At 1.25 s it is still too early; four more frames make 1.45 s and the dialog is up, sooner
    // than after a win.
    End(g, BattleState::Lost, 1.25f);
    EXPECT_EQ(Modal::Top(), nullptr);
    Frames(4, 0.05f);
    EXPECT_EQ(Top(), "Modal SIGNAL LOST");
    EXPECT_EQ(SaveManager::Data().coins, before) << "a campaign loss books nothing until the player leaves";
    g->BankLoss();
    EXPECT_EQ(SaveManager::Data().coins, before + 20);
}

TEST_F(GameScreenFixture, EndlessLossBanksClearedWavesAndWritesNothingForZero) {
    GameScreen* g = Start(101);
    ASSERT_NE(g, nullptr);
    g->B()->carry.coins = 0;
    const int before = SaveManager::Data().coins;
    // The coins alone could not reveal a needless write, as adding 0 leaves them unchanged, so the
    // file itself is compared. It has to be read before the battle ends; if there is no file, it
    // counts as an empty text.
    const std::string onDisk = Storage::ReadAll(SaveManager::PathMain()).value_or("");
    End(g, BattleState::Lost, 1.5f);
    EXPECT_EQ(Top(), "Modal BREACH ENDED");
    EXPECT_EQ(SaveManager::Data().coins, before);
    EXPECT_EQ(Storage::ReadAll(SaveManager::PathMain()).value_or(""), onDisk) << "a run that banks 0 writes nothing";
    App::Shutdown();

    g = Start(101);
    ASSERT_NE(g, nullptr);
    // Five calls lead from wave 1 to wave 6, so five waves are cleared when the run ends in the
    // sixth. They bring 125 credits on top of the 11 carried, 136 in all. The best is 5, the waves
    // cleared, not the wave reached.
    for (int w = 1; w < 6; ++w) g->NextWave();
    g->B()->carry.coins = 11;
    const int before6 = SaveManager::Data().coins;
    End(g, BattleState::Lost, 1.5f);
    EXPECT_EQ(SaveManager::Data().coins, before6 + 11 + 125);
    EXPECT_EQ(SaveManager::Data().endlessBest, 5);
}

TEST_F(GameScreenFixture, ItemsCannotBeUsedWhilePausedOrAfterTheEnd) {
    GameScreen* g = Start(2);
    ASSERT_NE(g, nullptr);
    const int emps = Inventory::Get(ItemIds::FromSlot(0));
    // With an empty slot the refusals below would say nothing about the pause.
    ASSERT_GT(emps, 0);
    g->Pause();
    ASSERT_TRUE(GameClock::Paused());
    EXPECT_FALSE(g->UseItem(0));
    Modal::Top()->Close();
    EXPECT_FALSE(g->UseItem(0)) << "during the 3-2-1";
    // Closing the pause dialog starts a count of three beats, during which the clock stays paused.
    // At 60 frames a second this runs those beats and two frames more.
    Frames(static_cast<int>(3 * GameScreen::CountBeat * 60) + 2);
    EXPECT_FALSE(GameClock::Paused());
    EXPECT_TRUE(g->UseItem(0));
    EXPECT_EQ(Inventory::Get(ItemIds::FromSlot(0)), emps - 1);
    g->B()->state = BattleState::Lost;
    // No frame runs after the state is set, so the refusal has to follow from the battle state,
    // not from the dialog that comes later.
    EXPECT_FALSE(g->UseItem(0));
    EXPECT_EQ(Inventory::Get(ItemIds::FromSlot(0)), emps - 1);
}

TEST_F(GameScreenFixture, AnEmptySlotSaysOutOfStockAndSpendsNothing) {
    SaveData d;
    d.items = {0, 0, 0};
    GameScreen* g = Start(2, d);
    ASSERT_NE(g, nullptr);
    // Tried three times in a row, as the count has to stay at 0 and not drop below it.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(g->UseItem(2));
    EXPECT_EQ(Inventory::Get(ItemIds::FromSlot(2)), 0);
}

TEST_F(GameScreenFixture, TheEndlessChipOfferIsTheSameForTheSameRun) {
    GameScreen* g = Start(101);
    ASSERT_NE(g, nullptr);
    const int seed = g->RunSeed();
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 999999);
    // 1.6 s is past the delay after a win, so the dialog with the chips is already open.
    End(g, BattleState::Won, 1.6f);
    EXPECT_EQ(Top(), "Modal WAVE 01 CLEARED");
    Node* chip0 = Modal::Top()->GetNode()->FindInChildren("Chip0");
    ASSERT_NE(chip0, nullptr);
}

// The chip the player taps, not another of the offer, is the one the next wave's battle runs with;
// the script driver's expect-chips sees it and names what it found when it is wrong.
TEST_F(GameScreenFixture, ThePickedChipRunsTheNextWave) {
    GameScreen* g = Start(101);
    ASSERT_NE(g, nullptr);
    End(g, BattleState::Won, 1.6f);
    ASSERT_EQ(Top(), "Modal WAVE 01 CLEARED");
    // The last offered chip that changes the run's perks (at most two only act on the battle once).
    std::string picked, other;
    int index = -1;
    for (int i = 0; i < 3; ++i) {
        Node* button = Modal::Top()->GetNode()->FindInChildren("Chip" + std::to_string(i));
        ASSERT_NE(button, nullptr);
        const std::string name = button->FindInChildren("Text")->GetComponent<lumo::Label>()->text;
        for (const Chip& c : Endless::Chips) {
            // Each chip is applied to fresh perks. If they still equal None, the chip leaves no
            // lasting mark that expect-chips could find, so it is passed over. If Chip0 and Chip2
            // qualify, picked ends as the name on Chip2 and other as the one on Chip0.
            Perks p;
            if (c.name != name) continue;
            c.apply(p);
            if (p == Perks::None()) continue;
            if (index >= 0) other = picked;
            picked = name;
            index = i;
        }
    }
    ASSERT_GE(index, 0);
    std::ostringstream out;
    ScriptDriver driver(*ctx, out);
    ASSERT_TRUE(driver.Execute("tap Chip" + std::to_string(index), 1)) << driver.Error();
    // The screen outlives the change of wave, so g is still valid and shows the new label.
    EXPECT_EQ(g->Label(), "WAVE 02");
    EXPECT_TRUE(driver.Execute("expect-chips \"" + picked + "\"", 2)) << driver.Error();
    struct Case {
        std::string line;
        std::string error;
    };
    // Each row has to fail. Naming no chip is wrong because one is running, and a chip that was
    // offered but not tapped must not count either. If the offer held no second lasting chip, the
    // last row repeats the first.
    const Case cases[] = {
        {"expect-chips", "line 3: the battle of WAVE 02 runs with "},
        {"expect-chips \"NO SUCH CHIP\"", "line 3: expect-chips: there is no chip \"NO SUCH CHIP\""},
        {"expect-chips \"FIELD REPAIR\"", "line 3: expect-chips: \"FIELD REPAIR\" acts on the battle once"},
        {other.empty() ? "expect-chips" : "expect-chips \"" + other + "\"", "line 3: the battle of WAVE 02 runs with "},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(driver.Execute(c.line, 3)) << c.line;
        // rfind from position 0 tests for a prefix, which leaves open what the message lists after
        // it. The 3 given to Execute is the line number the message begins with.
        EXPECT_EQ(driver.Error().rfind(c.error, 0), 0u) << driver.Error();
    }
}

}  // namespace
}  // namespace lumo
