/*
 * Builds the home menu over a self-playing battle and keeps it in step with the save. Build
 * creates the widgets once, in Awake, and Refresh then fills them from the selected level and the
 * saved data; inventory changes, a replaced save and the arrows all end in Refresh. The selected
 * level lives in the App, so the play and replay buttons read it at the moment they are pressed.
 * The screen owns the battle in the background and the shared stage plays it, so Update and
 * OnDestroy check that the stage still holds this battle before acting on it.
 */
#include "app/screens/HomeScreen.h"

#include "app/App.h"
#include "app/ReplayStore.h"
#include "app/screens/RecommendedPower.h"
#include "engine/core/FileExchange.h"
#include "app/screens/ScreenKit.h"
#include "app/dialogs/GiftCodePanel.h"
#include "app/dialogs/Modals.h"
#include "app/screens/Labels.h"
#include "battle/Battle.h"
#include "engine/core/EngineRandom.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Label.h"
#include "levels/LevelGen.h"
#include "progress/Inventory.h"
#include "progress/SaveManager.h"
#include "shared/MathUtil.h"
#include "ui/SafeAreaFit.h"
#include "ui/Ui.h"
#include "view/battle/BattleView.h"

namespace lumo {

namespace {


}  // namespace

// Numbers above 100 mean endless mode, which has no sector number.
std::string HomeScreen::Title(int s) {
    if (s > 100) return "ENDLESS";
    return Labels::Level(s, LevelGen::IsBoss(s));
}

HomeScreen::HomeScreen() = default;
HomeScreen::~HomeScreen() = default;

void HomeScreen::Awake() { Build(); }

// Both handlers capture this screen, so OnDisable must remove them by the tokens kept here. The
// built flag keeps them from Refresh while the widgets do not exist yet.
void HomeScreen::OnEnable() {
    inventoryToken = Inventory::Changed.Add([this](const ItemChange&) {
        if (built) Refresh();
    });
    replacedToken = SaveManager::Replaced.Add([this] {
        if (!built) return;
        // The new save may have fewer levels open than the old one, so the selection is brought
        // back into range before Refresh uses it.
        App::I->SelectedLevel = Clamp(App::I->SelectedLevel, 1, App::MaxLevel());
        Refresh();
    });
}

void HomeScreen::OnDisable() {
    Inventory::Changed.Remove(inventoryToken);
    SaveManager::Replaced.Remove(replacedToken);
}

void HomeScreen::Build() {
    Node* r = GetNode();
    StartAttract();

    // Dims the battle behind the menu. It is made before the other widgets because later siblings
    // are drawn on top.
    Image* shade = Ui::Img(r, "Shade", Ui::White(), {0.01f, 0.01f, 0.05f, 0.62f}, false);
    SafeAreaFit::Attach(RectOf(shade->GetNode()), SafeAreaFit::Mode::Bleed);

    RectTransform* rt = RectOf(r);
    Logo(rt, "LUMO", -330, Ui::Cyan, 178);
    Logo(rt, "VELDRIX", -500, Ui::Magenta, 150);

    Label* tag = Ui::Text(r, "BREAK THE WALL  //  RIDE THE OVERDRIVE", 30, Ui::Muted, TextAnchor::MiddleCenter);
    Ui::Place(RectOf(tag->GetNode()), {0.5f, 1}, {0, -620}, {1000, 50});
    tag->characterSpacing = 14;

    // Anchored to the top right corner, so the negative offsets lead left and down into the
    // screen.
    RectTransform* wallet = Ui::Place(Ui::Plate(r, "Wallet", Ui::Gold, 0.8f), {1, 1}, {-170, -110}, {290, 78});
    Ui::Place(RectOf(Ui::Icon(wallet->GetNode(), "Coin", 50, Ui::Gold)->GetNode()), {0, 0.5f}, {48, 0}, {50, 50});
    coins = Ui::Text(wallet->GetNode(), "", 40, ScreenKit::White, TextAnchor::MiddleRight);
    coins->GetNode()->SetName("Coins");
    Ui::Stretch(RectOf(coins->GetNode()), 0);
    // The text fills the plate except for 90 on the left, where the icon sits, and 24 on the
    // right.
    RectOf(coins->GetNode())->SetOffsetMin({90, 0});
    RectOf(coins->GetNode())->SetOffsetMax({-24, 0});

    RectTransform* starPlate = Ui::Place(Ui::Plate(r, "Stars", Ui::Yellow, 0.8f), {0, 1}, {150, -110}, {240, 78});
    Ui::Place(RectOf(Ui::Icon(starPlate->GetNode(), "Star", 46, Ui::Yellow)->GetNode()), {0, 0.5f}, {46, 0}, {46, 46});
    starText = Ui::Text(starPlate->GetNode(), "", 40, ScreenKit::White, TextAnchor::MiddleRight);
    starText->GetNode()->SetName("Total");
    Ui::Stretch(RectOf(starText->GetNode()), 0);
    RectOf(starText->GetNode())->SetOffsetMin({84, 0});
    RectOf(starText->GetNode())->SetOffsetMax({-24, 0});

    RectTransform* levelCard = Ui::Place(Ui::Plate(r, "LevelCard", Ui::Cyan, 0.85f), {0.5f, 0}, {0, 760}, {720, 230});
    card = levelCard->GetNode();
    levelTitle = Ui::Text(card, "", 84, ScreenKit::White, TextAnchor::MiddleCenter);
    levelTitle->GetNode()->SetName("Title");
    Ui::Place(RectOf(levelTitle->GetNode()), {0.5f, 0.5f}, {0, 52}, {600, 100});
    levelSub = Ui::Text(card, "", 36, Ui::Cyan, TextAnchor::MiddleCenter);
    levelSub->GetNode()->SetName("Sub");
    Ui::Place(RectOf(levelSub->GetNode()), {0.5f, 0.5f}, {0, -24}, {600, 50});
    // Shown once the level has a best run kept; leaving the replay comes back here.
    watch = Ui::Button(card, "REPLAY", Ui::Purple, [] {
        // Looks up the level on the press, so one button serves whichever level is shown. A level
        // without a kept run does nothing.
        if (const auto best = ReplayStore::Best(App::I->SelectedLevel)) App::I->WatchReplay(*best);
    }, 26, false);
    watch->GetNode()->SetName("WatchBest");
    Ui::Place(RectOf(watch->GetNode()), {1, 0}, {-92, 40}, {156, 60});

    // What the shown level asks of the player's upgrades, just above the card.
    recommended = Ui::Text(r, "", 30, Ui::Muted, TextAnchor::MiddleCenter);
    recommended->GetNode()->SetName("Recommended");
    Ui::Place(RectOf(recommended->GetNode()), {0.5f, 0}, {0, 905}, {760, 44});
    // A long line shrinks from 30 down to 20 to fit its width.
    recommended->autoSize = true;
    recommended->fontSizeMin = 20;
    recommended->fontSizeMax = 30;

    // Endless mode is there from the first day, locked, with what opens it.
    RectTransform* locked = Ui::Place(Ui::Plate(r, "EndlessCard", Ui::Magenta, 0.55f), {0.5f, 0}, {0, 1010}, {620, 96});
    endlessCard = locked->GetNode();
    Ui::Place(RectOf(Ui::Icon(endlessCard, "Lock", 56, ScreenKit::Whiter(Ui::Magenta, 0.3f))->GetNode()), {0, 0.5f},
              {56, 0}, {56, 56});
    Label* endlessTitle = Ui::Text(endlessCard, "ENDLESS", 38, ScreenKit::Whiter(Ui::Magenta, 0.3f), TextAnchor::MiddleLeft);
    Ui::Place(RectOf(endlessTitle->GetNode()), {0, 0.5f}, {280, 14}, {400, 44});
    Label* unlock = Ui::Text(endlessCard, "CLEAR SECTOR 100 TO UNLOCK", 24, ScreenKit::White, TextAnchor::MiddleLeft);
    unlock->GetNode()->SetName("Unlock");
    Ui::Place(RectOf(unlock->GetNode()), {0, 0.5f}, {280, -22}, {400, 34});
    unlock->autoSize = true;
    unlock->fontSizeMin = 18;
    unlock->fontSizeMax = 24;

    for (int side = 0; side < 2; ++side) {
        // The direction serves as both the step and the side: -1 puts the button at x -440 to go
        // back, +1 at 440 to go on.
        const int d = side == 0 ? -1 : 1;
        Button* b = Ui::Button(r, "", Ui::Cyan, [this, d] { Step(d); }, 46, false);
        Ui::Place(RectOf(b->GetNode()), {0.5f, 0}, {440.0f * static_cast<float>(d), 760}, {120, 150});
        Image* icon = Ui::Icon(b->GetNode(), "Back", 70, Ui::Cyan);
        // There is only a left-pointing icon, so the right arrow is the same one mirrored.
        if (d > 0) icon->GetNode()->localScale.x = -1;
        (side == 0 ? prev : next) = b;
    }
    prev->GetNode()->SetName("Prev");
    next->GetNode()->SetName("Next");

    // The level is read when the button is pressed, so the arrows need not touch this button.
    Button* play = Ui::Button(r, "JACK IN", Ui::Magenta, [] { App::I->StartLevel(App::I->SelectedLevel); }, 84, true);
    play->GetNode()->SetName("Play");
    Ui::Place(RectOf(play->GetNode()), {0.5f, 0}, {0, 520}, {640, 170});
    // Pulses without end until OnDestroy kills the tweens. Unscaled, so it does not depend on the
    // game clock.
    Tweens::Scale(play->GetNode(), {1.04f, 1.04f, 1}, 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetUnscaled();

    struct MenuButton {
        const char* caption;
        const char* icon;
        Color color;
        std::function<void()> click;
    };
    // Upgrades and the shop are handed Refresh because they can change the coins and the upgrades
    // shown here.
    const MenuButton menu[4] = {
        {"UPGRADE", "Wrench", Ui::Green, [this] { Modals::Upgrades([this] { Refresh(); }); }},
        {"SHOP", "Cart", Ui::Gold, [this] { Modals::Shop([this] { Refresh(); }); }},
        {"GIFT CODE", "Gift", Ui::Purple, [] { GiftCodePanel::Open(); }},
        {"SETTINGS", "Gear", Ui::Steel, [] { Modals::Settings(); }},
    };
    for (int i = 0; i < 4; ++i) {
        const MenuButton& m = menu[i];
        Button* b = Ui::Button(r, "", m.color, m.click, 46, false);
        b->GetNode()->SetName(m.caption);
        // Gives x of -381, -127, 127 and 381, so the row is centred, with a gap of 18 between
        // buttons 236 wide.
        Ui::Place(RectOf(b->GetNode()), {0.5f, 0}, {254.0f * static_cast<float>(i) - 381, 270}, {236, 210});
        Ui::Place(RectOf(Ui::Icon(b->GetNode(), m.icon, 96, m.color)->GetNode()), {0.5f, 0.5f}, {0, 26}, {96, 96});
        Label* caption = Ui::Text(b->GetNode(), m.caption, 30, ScreenKit::White, TextAnchor::MiddleCenter);
        Ui::Place(RectOf(caption->GetNode()), {0.5f, 0}, {0, 40}, {220, 40});
        caption->characterSpacing = 0;
    }

    // Where the platform can hand files over (the browser), a replay file can be opened.
    if (FileExchange::Available()) {
        Button* open = Ui::Button(r, "OPEN REPLAY", Ui::Purple, [] {
            FileExchange::Pick([](const std::string& bytes) { App::I->WatchReplay(bytes); });
        }, 26, false);
        open->GetNode()->SetName("OpenReplay");
        Ui::Place(RectOf(open->GetNode()), {1, 0}, {-150, 100}, {240, 64});
    }
    Label* version = Ui::Text(r, std::string("v") + App::Version, 24, Ui::A(Ui::Muted, 0.7f), TextAnchor::MiddleCenter);
    Ui::Place(RectOf(version->GetNode()), {0.5f, 0}, {0, 110}, {600, 30});

    // Set only when each widget exists, since Refresh uses them with few null checks and the event
    // handlers go by this flag.
    built = true;
    Refresh();
}

// Draws the word twice: a shadow in the opposite neon colour first, then the bright face over it.
// The y is counted from the top edge, so it is negative.
void HomeScreen::Logo(RectTransform* rt, const std::string& word, float y, Color c, float size) {
    // A cyan word gets a magenta shadow, and a word of another colour a cyan one.
    const Color shadowColor = Ui::A(c == Ui::Cyan ? Ui::Magenta : Ui::Cyan, 0.55f);
    Label* shadow = Ui::Text(rt->GetNode(), word, size, shadowColor, TextAnchor::MiddleCenter);
    Ui::Place(RectOf(shadow->GetNode()), {0.5f, 1}, {8, y - 6}, {1060, size * 1.2f});
    shadow->characterSpacing = 10;
    Label* face = Ui::Text(rt->GetNode(), word, size, ScreenKit::Whiter(c, 0.25f), TextAnchor::MiddleCenter);
    Ui::Place(RectOf(face->GetNode()), {0.5f, 1}, {0, y}, {1060, size * 1.2f});
    face->characterSpacing = 10;
    // Jerks the shadow from 8 right of the face to 8 left of it. The random delay of up to 2 s
    // keeps the two words of the logo from flickering together.
    Tweens::MoveX(shadow->GetNode(), -8, 0.09f)
        .SetDelay(2 * EngineRandom::Value())
        .SetEase(Ease::Flash, 6, 0.6f)
        .SetLoops(-1, LoopType::Yoyo)
        .SetUnscaled();
}

// Rewrites all that depends on the selected level or the save, so it can be called after a change
// to either without knowing what changed. It needs the widgets from Build.
void HomeScreen::Refresh() {
    const int s = App::I->SelectedLevel;
    const SaveData& d = SaveManager::Data();
    coins->text = Ui::Num(d.coins);
    starText->text = std::to_string(d.TotalStars());

    const bool endless = s > 100;
    const bool boss = !endless && LevelGen::IsBoss(s);
    levelTitle->text = Title(s);
    levelTitle->color = endless ? ScreenKit::Whiter(Ui::Magenta, 0.3f) : boss ? ScreenKit::Whiter(Ui::Red, 0.3f) : ScreenKit::White;
    if (endless) levelSub->text = d.endlessBest <= 0 ? "BREACH" : ScreenKit::With("BEST WAVE ", d.endlessBest);
    else levelSub->text = boss ? LevelGen::BossName(s) : LevelGen::ChapterOf(s);

    int earned = 0;
    // Level 1 is entry 0. The list may be shorter than the selected level, which then shows no
    // stars earned.
    if (!endless && static_cast<int>(d.stars.size()) >= s) earned = d.stars[s - 1];
    // The row is made anew each time instead of being updated. Hiding the old one first keeps the
    // two from showing together, whenever its removal takes effect; on the first call there is
    // none.
    if (stars) {
        stars->SetActive(false);
        Scene::Destroy(stars);
    }
    RectTransform* row = Ui::Stars(card, earned, 44);
    Ui::Place(row, {0.5f, 0}, {0, 2}, {200, 50});
    stars = row->GetNode();

    if (watch) watch->GetNode()->SetActive(ReplayStore::HasBest(s));
    // Endless mode has no recommendation, and the empty line hides the label.
    const std::string need = endless ? std::string() : RecommendedPower::Line(s, d.upgrades);
    recommended->GetNode()->SetActive(!need.empty());
    recommended->text = need;
    const int asked = endless ? 0 : RecommendedPower::For(s);
    // Green when the upgrades reach what the level asks, orange when they fall short.
    recommended->color = asked > 0 && RecommendedPower::Of(d.upgrades) >= asked ? Ui::Green : Ui::Orange;
    // The locked card goes away as soon as the highest open level reaches endless mode.
    endlessCard->SetActive(App::MaxLevel() < App::EndlessLevel);

    Ui::SetEnabledLook(prev, s > 1);
    // The far end is the player's own level, capped at endless mode: with level 7 reached, the
    // arrow is lit up to level 6.
    Ui::SetEnabledLook(next, s < std::min(d.level, App::EndlessLevel));
}

// The clamp makes a press at either end harmless: the selection stays where it is.
void HomeScreen::Step(int d) {
    App::I->SelectedLevel = Clamp(App::I->SelectedLevel + d, 1, App::MaxLevel());
    Refresh();
}

void HomeScreen::StartAttract() {
    const int level = ScreenKit::RandomInt(3, 5);
    // A fixed loadout instead of the player's, so the show behind the menu does not depend on the
    // save.
    Loadout lo;
    lo.dmgLv = 6;
    lo.fireLv = 5;
    BattleView* stage = App::I->Stage;
    auto battle = std::make_unique<Battle>(LevelGen::Generate(level), lo);
    // The stage is shared between screens, so its settings have to be made here each time;
    // GameScreen::Begin sets its own in turn.
    stage->Quiet = true;
    stage->AutoAim = true;
    // Effects of this battle have no listener, and one left by another screen must not be called.
    stage->OnFx = nullptr;
    for (GateType g : {GateType::Multi, GateType::Multi, GateType::Lightning, GateType::Laser, GateType::Missile})
        battle->Grant(g);
    battle->scroll = 20;
    // Granted and scrolled before the stage takes it, so its first frame already shows this wall.
    stage->Begin(*battle);
    // The old battle is freed only here, after the stage has taken the new one, so the stage does
    // not point at a freed battle in between.
    attract = std::move(battle);
    // Starts the wait afresh, or the next battle to end would be replaced at once.
    restart = 0;
}

void HomeScreen::Update() {
    BattleView* stage = App::I->Stage;
    Battle* b = attract.get();
    // Once another screen has put its battle on the stage, this one is left alone and not
    // restarted.
    if (!b || stage->B != b) return;
    if (b->state == BattleState::Playing) {
        // Refilled on each frame of play, so that damage does not add up and end the show early.
        b->carry.shield = b->carry.maxShield;
        return;
    }
    // Leaves the finished battle on view for AttractRestart unscaled seconds before a new one
    // replaces it.
    restart += Time::UnscaledDeltaTime();
    if (restart > AttractRestart) StartAttract();
}

void HomeScreen::OnDestroy() {
    // The logo shadows and the play button loop without end, so their tweens have to be stopped
    // along with the nodes they move.
    Tweens::KillTree(GetNode());
    // The next screen has usually put its own battle on the stage by now; if not, the stage must
    // not keep stepping the battle that goes with this screen.
    BattleView* stage = App::I ? App::I->Stage : nullptr;
    if (stage && attract && stage->B == attract.get()) stage->End();
}

}  // namespace lumo
