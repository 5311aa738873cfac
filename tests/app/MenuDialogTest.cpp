/*
 * Presses the buttons of the menu dialogs by node name and checks the result in three places: the
 * text and colours on show, the save data behind them, and the messages raised. Tests put the save
 * data or the account in the wanted state before opening a dialog, then act on it through the
 * fixture. Coins are set to sit just above or just below a price, so that one purchase succeeds
 * and the next must fail.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "app/dialogs/Modals.h"
#include "battle/Balance.h"
#include "engine/core/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"

namespace lumo {
namespace {

using MenuDialogTest = test::DialogFixture;

// The alpha a button is drawn with. A button without a CanvasGroup counts as fully opaque; in
// these tests 1 means it can be bought and 0.4 that it cannot.
float LookOf(Node* button) {
    const CanvasGroup* g = button->GetComponent<CanvasGroup>();
    return g ? g->alpha : 1.0f;
}

TEST_F(MenuDialogTest, UpgradeBayShowsEachRowAndBuysUpToTheTopLevel) {
    SaveData& d = SaveManager::Data();
    // Row 0 is one level below the top and the coins pay for that level with 7 left over, so a
    // single press reaches both MAX and an almost empty wallet.
    d.upgrades = {24, 5, 0, 0};
    d.coins = Balance::UpgradeCost(24) + 7;
    int changed = 0;
    Modal* m = Modals::Upgrades([&changed] { ++changed; });
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(TextOf("Buy0"), Ui::Num(Balance::UpgradeCost(24)));
    EXPECT_TRUE(HasText(Find("Row1"), "LV 5   RATE +25%"));
    EXPECT_TRUE(HasText(Find("Row2"), "SHIELD CELLS"));
    EXPECT_FLOAT_EQ(LookOf(Find("Buy0")), 1.0f);

    Press("Buy0");
    EXPECT_EQ(TextOf("Buy0"), "MAX");
    EXPECT_FLOAT_EQ(LookOf(Find("Buy0")), 0.4f);
    EXPECT_EQ(d.upgrades[0], Balance::UpgradeMax);
    EXPECT_EQ(d.coins, 7);
    EXPECT_TRUE(HasText(m->Body->GetNode(), "CREDITS  7"));
    EXPECT_FLOAT_EQ(LookOf(Find("Buy1")), 0.4f);  // 7 credits buy nothing

    // A maxed row ignores the press without a message, while a row that is merely too dear answers
    // with one.
    Press("Buy0");
    EXPECT_EQ(d.coins, 7);
    EXPECT_EQ(Showing("Not enough credits"), 0);
    Press("Buy1");
    EXPECT_EQ(d.upgrades[1], 5);
    EXPECT_EQ(Showing("Not enough credits"), 1);

    m->Back();
    // One purchase and two presses that bought nothing add up to a single call.
    EXPECT_EQ(changed, 1);
}

TEST_F(MenuDialogTest, ShopRefreshesOwnedAndWalletAtOnceAndStopsListeningWhenClosed) {
    SaveData& d = SaveManager::Data();
    // Twice the price less one: the first purchase leaves the price less one, a single credit
    // short of the second.
    d.coins = Balance::ItemCost[1] + Balance::ItemCost[1] - 1;
    const int before = Inventory::Get(ItemIds::Freeze);
    // Counted before the shop opens, so the check at the end finds a listener the closed dialog
    // left behind.
    const size_t listeners = Inventory::Changed.Count();
    Modal* m = Modals::Shop(nullptr);
    EXPECT_TRUE(HasText(Find("Item1"), "TIME FREEZE"));
    EXPECT_TRUE(HasText(Find("Item1"), "OWNED " + std::to_string(before)));

    Press("BuyItem1");
    EXPECT_TRUE(HasText(Find("Item1"), "OWNED " + std::to_string(before + 1)));
    EXPECT_TRUE(HasText(m->Body->GetNode(), "CREDITS  " + std::to_string(Balance::ItemCost[1] - 1)));

    Press("BuyItem1");
    EXPECT_EQ(Inventory::Get(ItemIds::Freeze), before + 1);
    EXPECT_EQ(Showing("Not enough credits"), 1);

    Modal::CloseAll();
    EXPECT_EQ(Inventory::Changed.Count(), listeners);
}

TEST_F(MenuDialogTest, SwitchesShowTheirFlagAndRecolourTheirOutline) {
    SaveManager::Data().sound = false;
    Modals::Settings();
    EXPECT_EQ(TextOf("Toggle SOUND"), "OFF");
    EXPECT_EQ(TextOf("Toggle MUSIC"), "ON");
    // Kept across the press: the switch recolours its existing outline, so the same node must show
    // the new colour.
    Node* frame = Find("Toggle SOUND")->Find("Frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetComponent<Image>()->color, Ui::Red);

    Press("Toggle SOUND");
    EXPECT_EQ(TextOf("Toggle SOUND"), "ON");
    EXPECT_EQ(frame->GetComponent<Image>()->color, Ui::Green);
    // The label takes the outline's green moved 0.35 of the way to white.
    EXPECT_EQ(Find("Toggle SOUND")->GetComponentInChildren<Label>()->color,
              Ui::Towards(Ui::Green, {1, 1, 1, 1}, 0.35f, true));
    EXPECT_TRUE(SaveManager::Data().sound);
    // The flag must reach the running sound settings as well as the save data, or the switch would
    // have no effect until later.
    EXPECT_TRUE(Sfx::Settings().sound);
}

TEST_F(MenuDialogTest, AccountLineAndSignOutNeedASignedInPlayer) {
    Modals::Settings();
    EXPECT_EQ(Showing("NOT SIGNED IN"), 1);
    Press("Logout");
    EXPECT_EQ(TextOf("Logout"), "LOGOUT");
    EXPECT_EQ(Showing("Please wait for the current request to finish"), 1);
    // The dialog is closed and a frame run before the player signs in, so the second one is built
    // for the signed-in state.
    Modal::CloseAll();
    Frame();

    TarvoSDK::SdkAccount::SetReady("u1", "neo");
    Modals::Settings();
    EXPECT_EQ(Showing("SIGNED IN AS NEO"), 1);
    // The first press only asks for confirmation; the name is shown in capitals although it was
    // given as "neo".
    Press("Logout");
    EXPECT_EQ(TextOf("Logout"), "TAP AGAIN TO LOG OUT");
}

TEST_F(MenuDialogTest, QuitDialogStaysOnStay) {
    Modal* m = Modals::Quit();
    ASSERT_EQ(Modal::Top(), m);
    Press("Btn STAY");
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_FALSE(Application::QuitRequested());
}

}  // namespace
}  // namespace lumo
