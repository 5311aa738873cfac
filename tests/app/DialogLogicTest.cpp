/*
 * Checks the wording of the dialogs and the rules behind their buttons without launching the app.
 * The text tests are tables that pair a produced string with the wanted one. The purchase and
 * switch tests work on the live save data: a test sets credits and levels in memory, calls an
 * action, then compares the result, the reasons of the saves it caused and the inventory changes
 * it raised. Where a result has to outlast a restart, the save is loaded again and compared once
 * more.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/dialogs/DialogActions.h"
#include "app/dialogs/DialogText.h"
#include "app/dialogs/LogoutArm.h"
#include "battle/Balance.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "progress/ProgressTestSupport.h"
#include "progress/SaveManager.h"
#include "view/Sfx.h"

namespace lumo {
namespace {

// The rows are compared with EXPECT_EQ, so a wrong one prints both strings and the rows after it
// still run.
struct TextCase {
    std::string got;
    std::string want;
};

TEST(DialogTextTest, FiguresAndTitlesReadAsShown) {
    const TextCase cases[] = {
        {DialogText::Percent(5.0f / 8.0f), "62%"},  // 62.5 goes to the even neighbour
        {DialogText::Percent(127.0f / 200.0f), "64%"},
        {DialogText::Percent(0.626f), "63%"},
        {DialogText::Percent(0.0f), "0%"},
        {DialogText::Percent(1.0f), "100%"},
        {DialogText::ReviveCaption(), "REBOOT  150"},
        {DialogText::WaveClearedTitle(3), "WAVE 03 CLEARED"},
        {DialogText::WaveClearedTitle(12), "WAVE 12 CLEARED"},
        {DialogText::WaveClearedTitle(100), "WAVE 100 CLEARED"},
        {DialogText::VictoryTitle(true), "BOSS DOWN"},
        {DialogText::VictoryTitle(false), "SECTOR CLEARED"},
        {DialogText::NextCaption(99), "NEXT SECTOR"},
        {DialogText::NextCaption(100), "ENDLESS BREACH"},
        {DialogText::Combo(37), "x37"},
        {DialogText::Wallet("1,250"), "CREDITS  1,250"},
        {DialogText::Owned(0), "OWNED 0"},
        {DialogText::Footer("1.0.3"), "LUMO VELDRIX  v1.0.3"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(DialogTextTest, UpgradeLinesFollowTheBalanceFormulas) {
    // The rows fit even steps: damage 60 / 5 = 12 points a level, rate 25 / 5 = 5, and the shield
    // 2 a level on a base of 10, so 10 + 5 * 2 = 20. Index 4 is past the four upgrades and yields
    // an empty text.
    const TextCase cases[] = {
        {DialogText::UpgradeLine(0, 5), "LV 5   DAMAGE +60%"}, {DialogText::UpgradeLine(1, 5), "LV 5   RATE +25%"},
        {DialogText::UpgradeLine(2, 5), "LV 5   SHIELD 20"},   {DialogText::UpgradeLine(3, 5), "LV 5   CHARGE +50%"},
        {DialogText::UpgradeLine(0, 0), "LV 0   DAMAGE +0%"},  {DialogText::UpgradeLine(1, 0), "LV 0   RATE +0%"},
        {DialogText::UpgradeLine(2, 0), "LV 0   SHIELD 10"},   {DialogText::UpgradeEffect(4, 3), ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(DialogTextTest, AccountLineUpperCasesOrFallsBackToPlayer) {
    // The last argument decides whether a name can be drawn; if it says no, the name gives way to
    // PLAYER just as a blank one does. Blank includes the wide space U+3000 and the no-break space
    // U+00A0. Upper-casing has to reach beyond ASCII: the Greek final sigma U+03C2 becomes the
    // ordinary capital U+03A3.
    const auto drawsAll = [](const std::string&) { return true; };
    const auto drawsNone = [](const std::string&) { return false; };
    const TextCase cases[] = {
        {DialogText::AccountLine(false, "neo", drawsAll), "NOT SIGNED IN"},
        {DialogText::AccountLine(true, "neo_77", drawsAll), "SIGNED IN AS NEO_77"},
        {DialogText::AccountLine(true, "", drawsAll), "SIGNED IN AS PLAYER"},
        {DialogText::AccountLine(true, " \t ", drawsAll), "SIGNED IN AS PLAYER"},
        {DialogText::AccountLine(true, "\u3000\u00a0", drawsAll), "SIGNED IN AS PLAYER"},
        {DialogText::AccountLine(true, "\u00fcnal \u0142ucja", drawsAll), "SIGNED IN AS \u00dcNAL \u0141UCJA"},
        {DialogText::AccountLine(true, "\u0434\u043c\u0438\u0442\u0440\u0438\u0439", drawsAll),
         "SIGNED IN AS \u0414\u041c\u0418\u0422\u0420\u0418\u0419"},
        {DialogText::AccountLine(true, "\u03c3\u03bf\u03c6\u03af\u03b1\u03c2", drawsAll),
         "SIGNED IN AS \u03a3\u039f\u03a6\u038a\u0391\u03a3"},
        {DialogText::AccountLine(true, "\u9f8d", drawsNone), "SIGNED IN AS PLAYER"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(LogoutArmTest, OnlyASecondTapWithinThreeSecondsSignsOut) {
    struct Case {
        std::vector<float> taps;
        int signsOutAt;  // index of the tap that signs out, -1 for none
    };
    // The limit is inclusive: 8.0 - 5.0 = 3.0 still signs out. With taps at 5, 9 and 10 the gap of
    // 4 s fails, the tap at 9 becomes the new first one, and 10 - 9 = 1 s succeeds at index 2. The
    // lone tap at 0 shows that a clock starting at zero is not mistaken for an earlier tap.
    const Case cases[] = {
        {{0.0f}, -1},
        {{5.0f, 7.9f}, 1},
        {{5.0f, 8.0f}, 1},
        {{5.0f, 9.0f}, -1},        // 4 s apart only re-arms
        {{5.0f, 9.0f, 10.0f}, 2},  // ... and the re-armed button then signs out
    };
    for (const Case& c : cases) {
        // Each row needs its own arm, or the last tap of one row could count as the first tap of
        // the next.
        LogoutArm arm;
        int at = -1;
        // Stops at the first tap that signs out, so at holds the earliest index, or stays -1 if
        // there is none.
        for (size_t i = 0; i < c.taps.size() && at < 0; ++i)
            if (arm.Tap(c.taps[i])) at = static_cast<int>(i);
        EXPECT_EQ(at, c.signsOutAt) << "first tap at " << c.taps[0] << ", " << c.taps.size() << " taps";
    }
}

// A fresh data folder with the saves and inventory changes that each action makes.
class DialogActionsTest : public test::ProgressTest {
protected:
    std::vector<std::string> saves;
    std::vector<ItemChange> changes;

    // The handlers are added after Load, so the lists hold only what happens from the test's own
    // steps onwards.
    void SetUp() override {
        ProgressTest::SetUp();
        Sfx::Stop();
        SaveManager::Load();
        SaveManager::Saved.Add([this](const std::string& reason) { saves.push_back(reason); });
        Inventory::Changed.Add([this](const ItemChange& c) { changes.push_back(c); });
    }
    void TearDown() override {
        Sfx::Stop();
        ProgressTest::TearDown();
    }

    // Writes straight into the live data without a save or a change event, so both lists are still
    // empty when the action under test starts. Each call sets all four levels, to zero unless
    // others are given.
    static void Give(int coins, std::vector<int> upgrades = {0, 0, 0, 0}) {
        SaveManager::Data().coins = coins;
        SaveManager::Data().upgrades = std::move(upgrades);
    }
    // What a restarted game reads back.
    static SaveData Reloaded() {
        // Stopping and loading again makes the comparison run against what was written, not what
        // was in memory. The tests check their list of saves before they call this, so it cannot
        // disturb that count.
        SaveManager::Stop();
        SaveManager::Load();
        return SaveManager::Data();
    }
};

TEST_F(DialogActionsTest, UpgradeRaisesTheLevelAndPaysInOneSaveThatSurvivesARestart) {
    // The price goes by the level already held: the step from 3 to 4 costs UpgradeCost(3). Giving
    // exactly that amount shows that no credit has to be left over.
    const int price = Balance::UpgradeCost(3);
    Give(price, {0, 0, 3, 0});
    EXPECT_EQ(DialogActions::BuyUpgrade(2), DialogActions::Purchase::Bought);
    EXPECT_EQ(saves, std::vector<std::string>{"upgrade"});
    const SaveData back = Reloaded();
    EXPECT_EQ(back.upgrades, (std::vector<int>{0, 0, 4, 0}));
    EXPECT_EQ(back.coins, 0);
}

TEST_F(DialogActionsTest, UpgradeStopsAtTheTopLevel) {
    // Level 24 is one below the top, so the first purchase reaches UpgradeMax and the second is
    // refused. With a million credits the refusal can only come from the level, not from the
    // purse.
    Give(1'000'000, {24, 0, 0, 0});
    EXPECT_EQ(DialogActions::BuyUpgrade(0), DialogActions::Purchase::Bought);
    const int left = Inventory::Get(ItemIds::Coin);
    EXPECT_EQ(left, 1'000'000 - Balance::UpgradeCost(24));
    EXPECT_EQ(DialogActions::BuyUpgrade(0), DialogActions::Purchase::Maxed);
    EXPECT_EQ(SaveManager::Data().upgrades[0], Balance::UpgradeMax);
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), left);
    EXPECT_EQ(saves.size(), 1u);
}

TEST_F(DialogActionsTest, RefusedPurchasesChangeAndSaveNothing) {
    Give(Balance::UpgradeCost(0) - 1);
    EXPECT_EQ(DialogActions::BuyUpgrade(1), DialogActions::Purchase::NotEnoughCredits);
    // Index 7 is outside the four upgrades and is answered as Maxed rather than used to reach into
    // the list.
    EXPECT_EQ(DialogActions::BuyUpgrade(7), DialogActions::Purchase::Maxed);
    Give(Balance::ItemCost[2] - 1);
    const int orbitals = Inventory::Get(ItemIds::Orbital);
    EXPECT_EQ(DialogActions::BuyItem(2), DialogActions::Purchase::NotEnoughCredits);
    EXPECT_EQ(SaveManager::Data().upgrades, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Inventory::Get(ItemIds::Orbital), orbitals);
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(DialogActionsTest, ShopItemAndItsPaymentShareOneSave) {
    Give(Balance::ItemCost[0] + 5);
    const int before = Inventory::Get(ItemIds::Emp);
    EXPECT_EQ(DialogActions::BuyItem(0), DialogActions::Purchase::Bought);
    EXPECT_EQ(saves, std::vector<std::string>{"shop_item"});
    // The payment raises no change of its own; the one entry is the added item. As both are in a
    // single save, a restart cannot find the one without the other.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].itemId, ItemIds::Emp);
    EXPECT_EQ(changes[0].newValue, before + 1);
    const SaveData back = Reloaded();
    EXPECT_EQ(back.coins, 5);
    EXPECT_EQ(back.items[0], before + 1);
}

TEST_F(DialogActionsTest, AShopItemThatCannotBeCountedIsNotSold) {
    Give(Balance::ItemCost[2]);
    // One more would overflow the int, so the sale has to be refused before any credit is taken.
    // Slot 3, past the last item, gets the same answer.
    SaveManager::Data().items[2] = std::numeric_limits<int>::max();
    EXPECT_EQ(DialogActions::BuyItem(2), DialogActions::Purchase::Maxed);
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), Balance::ItemCost[2]);
    EXPECT_EQ(DialogActions::BuyItem(3), DialogActions::Purchase::Maxed);
    EXPECT_TRUE(saves.empty());
}

TEST_F(DialogActionsTest, ReviveCostsExactlyItsPrice) {
    Give(Balance::ReviveCost - 1);
    EXPECT_FALSE(DialogActions::TryPayRevive());
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), Balance::ReviveCost - 1);
    Give(Balance::ReviveCost);
    EXPECT_TRUE(DialogActions::TryPayRevive());
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), 0);
    // A save by the refused attempt would be in this list too, so the single entry covers both
    // calls.
    EXPECT_EQ(saves, std::vector<std::string>{"revive"});
}

TEST_F(DialogActionsTest, SwitchesAreSavedAndHandedToTheAudio) {
    // A toggle returns the new state, and both switches start on. Sound off, music off, sound on
    // again makes three saves and leaves sound on and music off for the reload.
    EXPECT_FALSE(DialogActions::ToggleSound());
    EXPECT_FALSE(Sfx::Settings().sound);
    EXPECT_TRUE(Sfx::Settings().music);
    EXPECT_FALSE(DialogActions::ToggleMusic());
    EXPECT_FALSE(Sfx::Settings().music);
    EXPECT_TRUE(DialogActions::ToggleSound());
    EXPECT_EQ(saves, (std::vector<std::string>{"settings", "settings", "settings"}));
    const SaveData back = Reloaded();
    EXPECT_TRUE(back.sound);
    EXPECT_FALSE(back.music);
}

}  // namespace
}  // namespace lumo
