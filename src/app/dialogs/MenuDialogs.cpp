/*
 * Builds the upgrade, shop, settings and quit dialogs, each by opening a Modal, placing widgets on
 * its Body and returning it. Button handlers call DialogActions or the platform account code and
 * then bring the labels up to date. The upgrade bay redraws itself after a purchase, the shop
 * listens to inventory changes, and the settings rows rewrite the caption of the button concerned.
 * Handlers outlive the function that builds them, so what they need is captured by value or held
 * in shared pointers.
 */
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "app/App.h"
#include "app/dialogs/DialogActions.h"
#include "app/dialogs/DialogText.h"
#include "app/screens/Hud.h"
#include "app/dialogs/LogoutArm.h"
#include "app/dialogs/Modals.h"
#include "battle/Balance.h"
#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "platform/SdkAccount.h"
#include "platform/SdkBootstrap.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "progress/SaveManager.h"
#include "ui/Modal.h"
#include "ui/Toast.h"
#include "ui/ToastOptions.h"
#include "ui/Ui.h"
#include "view/PostFx.h"
#include "view/Sfx.h"

namespace lumo::Modals {

namespace {

// Anchors are shares of the parent with y = 1 at the top, so offsets from TopCentre are negative
// to go down and those from BottomCentre positive to go up.
constexpr Vec2 TopCentre{0.5f, 1};
constexpr Vec2 BottomCentre{0.5f, 0};
constexpr Vec2 LeftMiddle{0, 0.5f};
constexpr Vec2 RightMiddle{1, 0.5f};
constexpr Color White{1, 1, 1, 1};
constexpr int PipCount = Balance::UpgradeMax;

// Indexed by upgrade, like the names and icons in DialogText. The table is built on the first
// call, not at program start, so it does not depend on when the Ui colours are initialised.
const std::array<Color, DialogText::UpgradeCount>& UpgradeColors() {
    static const std::array<Color, DialogText::UpgradeCount> colors = {Ui::Yellow, Ui::Green, Ui::Blue, Ui::Magenta};
    return colors;
}

Label* PlacedText(RectTransform* parent, const std::string& value, float size, Color color, TextAnchor align,
                  Vec2 anchor, Vec2 pos, Vec2 sizeWh) {
    auto* t = Ui::Text(parent, value, size, color, align);
    Ui::Place(t, anchor, pos, sizeWh);
    return t;
}

// Made empty; the dialog's own refresh has to fill it before it shows anything.
Label* WalletLine(RectTransform* body) {
    return PlacedText(body, "", 44, Ui::Gold, TextAnchor::MiddleCenter, TopCentre, {0, -185}, {600, 50});
}

std::string WalletText() { return DialogText::Wallet(Ui::Num(Inventory::Get(ItemIds::Coin))); }

// A quick swell on a successful purchase; unscaled, so it plays while the game is paused.
void Bump(Node* node) {
    // An earlier swell may still be running after a quick second purchase; it is stopped so that
    // two tweens do not write the same scale.
    Tweens::Kill(node);
    node->localScale = {1.15f, 1.15f, 1};
    Tweens::Scale(node, {1, 1, 1}, 0.2f).SetUnscaled();
}

// The widgets of one row that change after building. The pointers stay null until Upgrades has
// made the row.
struct UpgradeRow {
    Label* effect = nullptr;
    std::array<Image*, PipCount> pips{};
    lumo::Button* buy = nullptr;
};

// Shared by the four buy handlers, which keep it alive after Upgrades has returned.
struct UpgradeBay {
    Label* wallet = nullptr;
    std::array<UpgradeRow, DialogText::UpgradeCount> rows;

    // Redraws all rows and not just the one bought, because a purchase lowers the wallet and may
    // put the other upgrades out of reach too. It needs the wallet label and every row's widgets
    // to exist.
    void Refresh() const {
        wallet->text = WalletText();
        const int credits = Inventory::Get(ItemIds::Coin);
        const SaveData& d = SaveManager::Data();
        for (int k = 0; k < DialogText::UpgradeCount; ++k) {
            const UpgradeRow& row = rows[static_cast<size_t>(k)];
            // A record with fewer upgrades than the dialog has rows reads as level 0 there, which
            // keeps the index in range.
            const int lv = static_cast<size_t>(k) < d.upgrades.size() ? d.upgrades[static_cast<size_t>(k)] : 0;
            const Color c = UpgradeColors()[static_cast<size_t>(k)];
            row.effect->text = DialogText::UpgradeLine(k, lv);
            // Level 5 colours pips 0 to 4 and leaves the rest faint.
            for (int i = 0; i < PipCount; ++i)
                row.pips[static_cast<size_t>(i)]->color = i < lv ? c : Ui::A(Ui::Muted, 0.25f);
            const bool open = lv < Balance::UpgradeMax;
            // The cost is asked for just below the top level; a finished upgrade has no next price
            // and shows "MAX".
            const int price = open ? Balance::UpgradeCost(lv) : 0;
            Ui::Label(row.buy)->text = open ? Ui::Num(price) : "MAX";
            Ui::SetEnabledLook(row.buy, open && credits >= price);
        }
    }
};

}  // namespace

Modal* Upgrades(std::function<void()> changed) {
    Modal* m = Modal::Open("UPGRADE BAY", Ui::Green, {980, 1200}, true);
    // The caller's callback runs when the dialog closes, not after each purchase.
    m->OnClose = std::move(changed);
    RectTransform* body = m->Body;
    // Created before the rows, since each buy handler captures it while the rows are still being
    // filled in.
    auto bay = std::make_shared<UpgradeBay>();
    bay->wallet = WalletLine(body);

    for (int k = 0; k < DialogText::UpgradeCount; ++k) {
        const Color c = UpgradeColors()[static_cast<size_t>(k)];
        UpgradeRow& row = bay->rows[static_cast<size_t>(k)];
        // Rows are 215 apart and 195 high, which leaves gaps of 20: the four centres lie at -330,
        // -545, -760 and -975.
        RectTransform* plate = Ui::Place(Ui::Plate(body, DialogText::Join("Row", std::to_string(k)), c, 0.6f),
                                         TopCentre, {0, -330.0f - 215.0f * static_cast<float>(k)}, {900, 195});
        Image* icon = Ui::Icon(plate, std::string(DialogText::UpgradeIcons[static_cast<size_t>(k)]), 110,
                               Ui::Towards(c, White, 0.3f));
        Ui::Place(icon, LeftMiddle, {90, 0}, {110, 110});
        PlacedText(plate, std::string(DialogText::UpgradeNames[static_cast<size_t>(k)]), 44, White,
                   TextAnchor::MiddleLeft, LeftMiddle, {400, 48}, {460, 50});
        row.effect = PlacedText(plate, "", 32, c, TextAnchor::MiddleLeft, LeftMiddle, {400, -4}, {460, 40});
        for (int i = 0; i < PipCount; ++i) {
            Image* pip = Ui::Img(plate, "Pip", Ui::White(), White, false);
            // Pips are 13 wide at steps of 18, so 5 units stay free between them.
            Ui::Place(pip, LeftMiddle, {180.0f + 18.0f * static_cast<float>(i), -56}, {13, 14});
            row.pips[static_cast<size_t>(i)] = pip;
        }
        // The handler is built before its button exists, so it reaches the button through the bay
        // at the time of the press. Refused purchases return early, and just a bought level gets
        // the sound, the kick, the swell and the redraw.
        auto buy = [bay, k] {
            switch (DialogActions::BuyUpgrade(k)) {
                case DialogActions::Purchase::Maxed: return;
                case DialogActions::Purchase::NotEnoughCredits: NotEnoughCredits(); return;
                case DialogActions::Purchase::Bought: break;
            }
            Sfx::Play("power", 1, 1);
            // The effect is left out when there is no PostFx instance; the purchase itself does
            // not depend on it.
            if (PostFx::I) PostFx::I->Kick(0.006f);
            Bump(bay->rows[static_cast<size_t>(k)].buy->GetNode());
            bay->Refresh();
        };
        // Refresh sets the caption; a button made without one would have no label to set.
        row.buy = Ui::Button(plate, "MAX", c, buy, 40, true);
        row.buy->GetNode()->SetName(DialogText::Join("Buy", std::to_string(k)));
        Ui::Place(row.buy, RightMiddle, {-130, 0}, {220, 120});
    }
    // Can run only now: Refresh writes through the widget pointers of all rows, and those were
    // null until the loop had finished.
    bay->Refresh();
    return m;
}

// Purchases here do not redraw anything themselves. The labels follow Inventory::Changed, so
// counts and wallet also keep up with changes that come from outside the dialog.
Modal* Shop(std::function<void()> changed) {
    Modal* m = Modal::Open("BLACK MARKET", Ui::Gold, {1000, 1640}, true);
    m->OnClose = std::move(changed);
    RectTransform* body = m->Body;
    auto* wallet = WalletLine(body);
    std::array<Label*, DialogText::ItemSlots> owned{};

    for (int k = 0; k < DialogText::ItemSlots; ++k) {
        const Color c = Hud::ItemColors()[static_cast<size_t>(k)];
        // The three cards are centred at x = -310, 0 and 310; at 290 wide they stand 20 apart.
        RectTransform* card = Ui::Place(Ui::Plate(body, DialogText::Join("Item", std::to_string(k)), c, 0.6f),
                                        TopCentre, {310.0f * static_cast<float>(k) - 310.0f, -400}, {290, 340});
        Image* icon = Ui::Icon(card, std::string(DialogText::ItemIcons[static_cast<size_t>(k)]), 120,
                               Ui::Towards(c, White, 0.3f));
        Ui::Place(icon, TopCentre, {0, -84}, {120, 120});
        auto* name = PlacedText(card, std::string(DialogText::ItemNames[static_cast<size_t>(k)]), 28, White,
                                TextAnchor::MiddleCenter, TopCentre, {0, -170}, {270, 36});
        name->characterSpacing = 0;
        owned[static_cast<size_t>(k)] =
            PlacedText(card, "", 26, Ui::Muted, TextAnchor::MiddleCenter, TopCentre, {0, -208}, {270, 32});
        const int price = Balance::ItemCost[static_cast<size_t>(k)];
        auto buy = [k] {
            // Maxed is reported by sound alone, while a lack of credits opens its own message. The
            // labels are not touched here.
            switch (DialogActions::BuyItem(k)) {
                case DialogActions::Purchase::NotEnoughCredits: NotEnoughCredits(); return;
                case DialogActions::Purchase::Maxed: Sfx::Play("deny", 1, 1); return;
                case DialogActions::Purchase::Bought: Sfx::Play("coin", 1, 1); return;
            }
        };
        lumo::Button* b = Ui::Button(card, Ui::Num(price), c, buy, 38, true);
        b->GetNode()->SetName(DialogText::Join("BuyItem", std::to_string(k)));
        Ui::Place(b, BottomCentre, {0, 58}, {240, 84});
        Ui::GrowHitArea(b);
    }

    // Copies the array of label pointers, so it must be created after the loop has filled them.
    auto refresh = [wallet, owned] {
        wallet->text = WalletText();
        for (int k = 0; k < DialogText::ItemSlots; ++k)
            owned[static_cast<size_t>(k)]->text = DialogText::Owned(Inventory::Get(ItemIds::FromSlot(k)));
    };
    // The event reports changes only, so the first texts have to be set by hand.
    refresh();
    const uint64_t token = Inventory::Changed.Add([refresh](const ItemChange&) { refresh(); });
    // The listener holds plain pointers to this dialog's labels. It must be removed with the
    // dialog, or the next inventory change would write to labels that are gone.
    m->OnDispose = [token] { Inventory::Changed.Remove(token); };
    return m;
}

// Rows run downwards from y = -215 in steps of 98. Two volumes, nine options and the tips make
// twelve rows, so the last lies at -1293; a new option lengthens the list towards the account line
// and logout button, which hang from the bottom edge.
Modal* Settings() {
    Modal* m = Modal::Open("SETTINGS", Ui::Steel, {880, 1800}, true);
    RectTransform* body = m->Body;

    // One row a setting: the caption on the left, its value on a button that steps it.
    constexpr float FirstRow = -215, RowStep = 98, CaptionX = -205, ValueX = 190;
    auto caption = [body](const char* text, float y) {
        PlacedText(body, text, 40, White, TextAnchor::MiddleLeft, TopCentre, {CaptionX, y}, {370, 60});
    };
    // The caption takes the new colour with the outline: a red "ON" in a green frame reads as
    // neither. The fill keeps the tint it was made with.
    auto recolour = [](lumo::Button* b, const std::string& text, Color accent) {
        Label* l = Ui::Label(b);
        l->text = text;
        l->color = Ui::Towards(accent, White, 0.35f, true);
        // The outline is a child looked up by name; a button without one just gets the new
        // caption.
        if (Node* frame = b->GetNode()->Find("Frame"))
            if (Image* img = frame->GetComponent<Image>()) img->color = accent;
    };

    // What differs between the two sound rows; music also selects the channel for VolumeText and
    // StepVolume.
    struct Volume {
        const char* caption;
        bool music;
        bool (*toggle)();
    };
    const Volume volumes[] = {{"SOUND", false, DialogActions::ToggleSound}, {"MUSIC", true, DialogActions::ToggleMusic}};
    float y = FirstRow;
    for (const Volume& v : volumes) {
        caption(v.caption, y);
        // The handler must be passed in before Ui::Button returns the button, so it gets this
        // holder, which is filled right afterwards. The step buttons share it, since their presses
        // change the same caption.
        auto toggle = std::make_shared<lumo::Button*>(nullptr);
        // The flag is copied because v and the volumes array are gone by the time a button is
        // pressed.
        auto refresh = [toggle, recolour, music = v.music] {
            const std::string text = DialogActions::VolumeText(music);
            // Red is chosen by the text, so a channel that is on with volume 0 looks the same as
            // one switched off.
            recolour(*toggle, text, text == DialogText::Switch(false) ? Ui::Red : Ui::Green);
        };
        const std::string text = DialogActions::VolumeText(v.music);
        lumo::Button* b = Ui::Button(body, text, text == DialogText::Switch(false) ? Ui::Red : Ui::Green,
                                     [refresh, flip = v.toggle] {
                                         flip();
                                         refresh();
                                     },
                                     40, false);
        *toggle = b;
        b->GetNode()->SetName(std::string("Toggle ") + v.caption);
        Ui::Place(b, TopCentre, {ValueX, y}, {200, 88});
        // The steps sit 150 to either side of the value, at x = 40 and 340. With the 200-wide
        // toggle between them the group spans -4 to 384, just the width of the 388-wide option
        // buttons below.
        for (const int step : {-1, 1}) {
            lumo::Button* s = Ui::Button(body, step < 0 ? "-" : "+", Ui::Steel,
                                         [refresh, music = v.music, step] {
                                             // The volume has to change first, because refresh
                                             // reads the new text back from the record.
                                             DialogActions::StepVolume(music, step);
                                             refresh();
                                         },
                                         44, false);
            s->GetNode()->SetName(std::string(step < 0 ? "Quieter " : "Louder ") + v.caption);
            Ui::Place(s, TopCentre, {ValueX + 150.0f * static_cast<float>(step), y}, {88, 88});
        }
        y -= RowStep;
    }
    // NextOption stores, applies and returns the new text in one call, so the press needs no
    // separate refresh.
    for (const DialogActions::Option o : DialogActions::Options) {
        caption(DialogActions::Caption(o), y);
        auto holder = std::make_shared<lumo::Button*>(nullptr);
        lumo::Button* b = Ui::Button(body, DialogActions::OptionText(o), Ui::Cyan,
                                     [holder, recolour, o] { recolour(*holder, DialogActions::NextOption(o), Ui::Cyan); },
                                     36, false);
        *holder = b;
        b->GetNode()->SetName(std::string("Option ") + DialogActions::Caption(o));
        Ui::Place(b, TopCentre, {ValueX, y}, {388, 88});
        y -= RowStep;
    }

    // The first-run tips come back for the next run of sector 01.
    caption("TIPS", y);
    auto tipsHolder = std::make_shared<lumo::Button*>(nullptr);
    // tipsSeen of 0 means no tip has been marked as seen, and the button then reads "ON". Pressing
    // it resets the field, saves and shows the same caption, and repeating that does no harm.
    lumo::Button* tips = Ui::Button(body, SaveManager::Data().tipsSeen == 0 ? "ON" : "SHOW AGAIN", Ui::Cyan, [tipsHolder, recolour] {
        SaveManager::Data().tipsSeen = 0;
        SaveManager::Save("settings");
        recolour(*tipsHolder, "ON", Ui::Cyan);
        ToastOptions o;
        o.mergeKey = "tips";
        Toast::Show("The tips show again in sector 01", o);
    }, 36, false);
    *tipsHolder = tips;
    tips->GetNode()->SetName("Tips");
    Ui::Place(tips, TopCentre, {ValueX, y}, {388, 88});

    // The name is checked against the Ui font, so one with characters it lacks is replaced before
    // it is drawn.
    auto* account =
        PlacedText(body,
                   DialogText::AccountLine(TarvoSDK::SdkAccount::IsReady(), TarvoSDK::SdkAccount::DisplayName(),
                                           [](const std::string& s) { return TextLayout::FontHasAll(*Ui::Font(), s); }),
                   30, Ui::Muted, TextAnchor::MiddleCenter, BottomCentre, {0, 380}, {760, 40});
    // Lets a long name shrink from 30 down to 20 to fit the 760-wide line.
    account->autoSize = true;
    account->fontSizeMin = 20;
    account->fontSizeMax = 30;

    // Belongs to this one dialog, so closing and opening the settings again forgets an earlier
    // first tap.
    auto arm = std::make_shared<LogoutArm>();
    auto holder = std::make_shared<lumo::Button*>(nullptr);
    auto logout = [arm, holder] {
        // Asked before Tap, so a press that is refused here neither arms the button nor counts as
        // the second tap.
        if (!TarvoSDK::SdkBootstrap::CanLogOut()) {
            ToastOptions o;
            o.mergeKey = "logout";
            Toast::Show("Please wait for the current request to finish", o);
            return;
        }
        // With the first tap at 20 s, a second at 22.5 s logs out, while one at 23.5 s arms it
        // again. Unscaled time is used here as in the caption's timer below, so both agree while
        // the game is paused.
        if (arm->Tap(Time::UnscaledTime())) {
            TarvoSDK::SdkBootstrap::LogOut();
            return;
        }
        // The armed label lasts as long as the window: a tap after it only arms again, so the
        // button must not still be asking for one.
        Label* caption = Ui::Label(*holder);
        caption->text = "TAP AGAIN TO LOG OUT";
        Node* n = caption->GetNode();
        // Arming again starts a new wait; without this an older timer could put "LOGOUT" back too
        // early.
        Tweens::Kill(n);
        Tweens::NewSequence(n).SetUnscaled().AppendInterval(LogoutArm::Window).OnComplete([caption] {
            caption->text = "LOGOUT";
        });
    };
    lumo::Button* out = Ui::Button(body, "LOGOUT", Ui::Red, logout, 46, false);
    *holder = out;
    out->GetNode()->SetName("Logout");
    Ui::Place(out, BottomCentre, {0, 250}, {520, 110});

    PlacedText(body, DialogText::Footer(App::Version), 28, Ui::Muted, TextAnchor::MiddleCenter, BottomCentre, {0, 110},
               {700, 40});
    return m;
}

Modal* Quit() {
    Modal* m = Modal::Open("JACK OUT?", Ui::Red, {820, 520}, true);
    RectTransform* body = m->Body;
    lumo::Button* quit = Ui::Button(
        body, "QUIT", Ui::Red, [] { Application::Quit(); }, 48, true);
    // The buttons are 340 wide and centred 190 to either side, which leaves 40 units between them.
    Ui::Place(quit, BottomCentre, {-190, 140}, {340, 120});
    lumo::Button* stay = Ui::Button(
        body, "STAY", Ui::Cyan, [m] { m->Close(); }, 48, false);
    Ui::Place(stay, BottomCentre, {190, 140}, {340, 120});
    return m;
}

}  // namespace lumo::Modals
