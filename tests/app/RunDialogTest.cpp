/*
 * Checks the dialogs shown over a run: pause, victory, defeat, chip choice and the end of an
 * endless run. Play first gives the screen a level, a wave and a battle with fixed totals; a
 * dialog is then opened from Modals and driven by pressing its named buttons or the back key. The
 * checks read the modal stack, the clock and the texts on show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "app/dialogs/DialogText.h"
#include "app/dialogs/Modals.h"
#include "app/screens/GameScreen.h"
#include "battle/Balance.h"
#include "battle/EndlessChips.h"
#include "engine/core/GameClock.h"
#include "engine/ui/Image.h"
#include "levels/LevelGen.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "shared/Random.h"

namespace lumo {
namespace {

// A game screen that was never begun: the dialogs read its level, wave and battle only.
class RunDialogTest : public test::DialogFixture {
protected:
    GameScreen game;

    // Must run before a dialog is opened, since the dialog reads the battle made here. The 87
    // coins return in the totals the tests expect: 60 + 87 = 147 after a victory and 125 + 87 =
    // 212 after an endless run.
    void Play(int level, int wave = 1) {
        game.ShowRunForTests(level, wave, std::make_unique<Battle>(LevelGen::Generate(level), SaveManager::Data().Loadout()));
        game.B()->carry.coins = 87;
        game.B()->carry.score = 1234567;
        game.B()->carry.bestCombo = 43;
    }
    // The three "Star" icons under the dialog's "Stars" row, left to right.
    std::vector<Node*> StarIcons() const {
        std::vector<Node*> stars;
        Node* row = Find("Stars");
        // With no row the loop ends at once and the list stays empty, so the caller's size check
        // reports it.
        for (int i = 0; row && i < row->ChildCount(); ++i) stars.push_back(row->Child(i));
        return stars;
    }
};

TEST_F(RunDialogTest, SettingsFromThePauseDialogReturnToItWithTheGameStillPaused) {
    Play(3);
    Modal* pause = Modals::Pause(game);
    EXPECT_TRUE(GameClock::Paused());
    Press("Btn SETTINGS");
    ASSERT_NE(Modal::Top(), pause);
    // Back closes the settings alone. The game must stay paused until the pause dialog below is
    // closed too.
    Modal::Top()->Back();
    Frame();
    EXPECT_EQ(Modal::Top(), pause);
    EXPECT_TRUE(GameClock::Paused());
    pause->Back();
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_FALSE(GameClock::Paused());
}

TEST_F(RunDialogTest, EarnedStarsPopInTurnOnUnscaledTime) {
    Play(7);
    // With the time scale at 0 an animation on scaled time would stand still, so the stars can
    // only grow on unscaled time.
    Time::SetTimeScale(0);
    Modals::Victory(game, 2, 60);
    EXPECT_TRUE(Exists("Modal SECTOR CLEARED"));
    EXPECT_EQ(TextOf("Next"), "NEXT SECTOR");
    const std::vector<Node*> stars = StarIcons();
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_EQ(stars[2]->GetComponent<Image>()->color, Ui::A(Ui::Muted, 0.3f));
    EXPECT_EQ(stars[2]->localScale.x, 1.0f);  // a missing star does not pop

    // At 0.2 s neither earned star has begun, and both are still hidden at scale 0.
    Frames(0.2f);
    EXPECT_EQ(stars[0]->localScale.x, 0.0f);
    EXPECT_EQ(stars[1]->localScale.x, 0.0f);
    Frames(0.4f);  // 0.6 s: the first is done, the second (from 0.53 s) under way
    EXPECT_FLOAT_EQ(stars[0]->localScale.x, 1.0f);
    EXPECT_GT(stars[1]->localScale.x, 0.0f);
    Frames(0.3f);
    EXPECT_FLOAT_EQ(stars[1]->localScale.x, 1.0f);
    EXPECT_EQ(Showing(DialogText::Percent(game.B()->DestroyedShare())), 1);
    EXPECT_EQ(Showing("+147"), 1);  // the win bonus and the run's credits
}

TEST_F(RunDialogTest, VictoryOnTheLastSectorLeadsIntoTheEndlessMode) {
    Play(100);
    Modals::Victory(game, 3, 200);
    EXPECT_TRUE(Exists("Modal BOSS DOWN"));
    EXPECT_EQ(TextOf("Next"), "ENDLESS BREACH");
}

TEST_F(RunDialogTest, ReviveWithoutEnoughCreditsKeepsTheDialogAndTheCredits) {
    Play(4);
    // One credit short of the price, the nearest amount that must still be refused.
    SaveManager::Data().coins = Balance::ReviveCost - 1;
    Modal* m = Modals::Defeat(game, true);
    EXPECT_EQ(TextOf("Revive"), "REBOOT  150");
    Press("Revive");
    EXPECT_EQ(Modal::Top(), m);
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), Balance::ReviveCost - 1);
    EXPECT_EQ(Showing("Not enough credits"), 1);
    Press("Revive");
    EXPECT_EQ(Showing("Not enough credits"), 1);  // merged, not stacked

    Modal::CloseAll();
    Frame();
    // The second argument decides whether a revive is offered; with false the button is not built.
    // The earlier dialog is closed first, so its button cannot be found by mistake.
    Modals::Defeat(game, false);
    EXPECT_FALSE(Exists("Revive"));
}

TEST_F(RunDialogTest, ResultDialogsIgnoreTheBackKey) {
    Play(101, 6);
    // A fixed seed and wave give the same offer on each run, and the texts are compared with the
    // offer itself, so no chip names are written here.
    Random rng(Endless::OfferSeed(4242, game.Wave()));
    const std::vector<Chip> offer = Endless::Offer(rng);
    std::vector<std::string> picked;
    Modal* chips = Modals::ChipPick(game, offer, [&picked](const Chip& c) { picked.push_back(c.name); });
    EXPECT_TRUE(Exists("Modal WAVE 06 CLEARED"));
    EXPECT_TRUE(HasText(Find("Chip2"), offer[2].text));
    chips->Back();
    EXPECT_EQ(Modal::Top(), chips);

    // The button names count from 0, so Chip1 is the second chip, offer[1].
    Press("Chip1");
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_EQ(picked, std::vector<std::string>{offer[1].name});

    // A best of 14 differs from the 5 waves passed below, so finding 14 shows that the dialog
    // reads the save.
    SaveManager::Data().endlessBest = 14;
    Modal* over = Modals::EndlessOver(game, 5, 125);
    EXPECT_TRUE(HasText(over->Body->GetNode(), "14"));
    EXPECT_TRUE(HasText(over->Body->GetNode(), "+212"));
    over->Back();
    EXPECT_EQ(Modal::Top(), over);
}

}  // namespace
}  // namespace lumo
