/*
 * Builds a run's overlay widgets once, then copies the battle's state into them frame by frame.
 * Build stores the handed-in callbacks and creates the nodes, and the rest of the code works
 * through the pointers it keeps, so it must come first. Show compares coins, chip levels, combo
 * and plate offset with the values it last drew and rewrites those texts and places only on a
 * change, while bars and pulses are set on every call. Short effects, the chip pop and the
 * overdrive refusal, run as tweens beside Show and touch properties that Show leaves alone at that
 * moment.
 */
#include "app/screens/Hud.h"

#include <cmath>
#include <numbers>

#include "app/dialogs/DialogText.h"
#include "app/screens/ScreenKit.h"
#include "app/screens/TouchPad.h"
#include "battle/Balance.h"
#include "battle/Battle.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "levels/LevelGen.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "shared/MathUtil.h"
#include "ui/SafeAreaFit.h"
#include "ui/Ui.h"
#include "view/battle/BattleView.h"

namespace lumo {

// The colours are copied on the first call and stay fixed from then on; the index is the item
// slot, 0 to 2.
const std::array<Color, 3>& Hud::ItemColors() {
    static const std::array<Color, 3> colors = {Ui::Cyan, Ui::Blue, Ui::Magenta};
    return colors;
}

namespace {

// Share of the full shield below which the bar turns red and the bottom glow pulses; at exactly
// 0.35 both are still off.
constexpr float LowShield = 0.35f;

// A "Track" image with a "Fill" child stretched over it, scaled from its left edge.
Image* Bar(RectTransform* parent, Vec2 anchor, Vec2 pos, Vec2 size, Color track, Color fill) {
    Image* t = Ui::Img(parent->GetNode(), "Track", Ui::White(), track, false);
    Ui::Place(RectOf(t->GetNode()), anchor, pos, size);
    Image* f = Ui::Img(t->GetNode(), "Fill", Ui::White(), fill, false);
    RectTransform* fr = Ui::Stretch(RectOf(f->GetNode()), 0);
    fr->SetPivot({0, 0.5f});
    // Empty until the first SetFill, so a new bar does not flash full for a frame.
    f->GetNode()->localScale.x = 0;
    return f;
}

// Takes a share from 0 to 1 and does not clamp it: a larger value would draw past the track's
// right end.
void SetFill(Image* fill, float v) { fill->GetNode()->localScale.x = v; }

// The combo read's right edge: its box centred 230 in from the right, 380 wide.
constexpr float ComboRight = -230 + 380 / 2.0f;

// The same rect, its pivot moved to the right middle: it scales about its right edge.
void PivotAtRight(RectTransform* rt) {
    // An anchored position places the pivot, so once the pivot leaves the centre, x has to become
    // the box's right edge, -230 + 190 = -40, or the text would jump half its width. The vertical
    // pivot stays in the middle, so y is kept.
    rt->SetPivot({1, 0.5f});
    rt->SetAnchoredPosition({ComboRight, rt->AnchoredPosition().y});
}

// Distance from the right screen edge; Build flips its sign for the left-handed layout.
constexpr float OverdriveX = -84;
// Shared by the shake and the flash so that both end together.
constexpr float RefusalSeconds = 0.45f;
constexpr float Pi = std::numbers::pi_v<float>;
// The share of the remaining way an eased value moves in dt at rate k.
float Approach(float dt, float k) { return 1 - std::exp(-k * dt); }

}  // namespace

// Reads leftHanded while placing the items and the overdrive button, so a later change of it moves
// nothing. The button and pad handlers capture this and look up actions at the moment of the
// press, so the Hud must outlive the widgets.
void Hud::Build(RectTransform* root, const Battle& b, const std::string& label, Actions handed) {
    actions = std::move(handed);
    Node* r = root->GetNode();

    Image* pad = Ui::Img(r, "Pad", Ui::White(), Ui::A(ScreenKit::White, 0), false);
    SafeAreaFit::Attach(RectOf(pad->GetNode()), SafeAreaFit::Mode::Bleed);
    // The pad is fully transparent and is there to catch fingers, so it has to be made a touch
    // target explicitly.
    pad->raycastTarget = true;
    auto* touch = pad->GetNode()->AddComponent<TouchPad>();
    // Each handler tests its action first, because calling an empty std::function throws.
    touch->Down = [this](Vec2 p) {
        if (actions.aimDown) actions.aimDown(p);
    };
    // One drag makes two calls: the new aim point first, then the plain notice that the finger
    // moved.
    touch->Drag = [this](Vec2 p) {
        if (actions.aim) actions.aim(p);
        if (actions.dragged) actions.dragged();
    };

    // The warning glow rises from the screen's real bottom edge, under the home indicator too.
    RectTransform* edges = SafeAreaFit::Attach(Ui::Rect("Edges", r), SafeAreaFit::Mode::Bleed);
    danger = Ui::Img(edges->GetNode(), "Danger", Ui::Glow(), Ui::A(Ui::Red, 0), false);
    Ui::Place(RectOf(danger->GetNode()), {0.5f, 0}, {0, 200}, {2200, 900});

    RectTransform* top = Ui::Place(Ui::Plate(r, "Top", Ui::Cyan, 0.72f), {0.5f, 1}, {0, -112}, {1040, 120});
    Button* pause = Ui::Button(top->GetNode(), "", Ui::Cyan, [this] {
        if (actions.pause) actions.pause();
    }, 46, false);
    pause->GetNode()->SetName("Pause");
    Ui::Place(RectOf(pause->GetNode()), {0, 0.5f}, {64, 0}, {96, 92});
    Ui::GrowHitArea(pause);
    Ui::Icon(pause->GetNode(), "Pause", 56, Ui::Cyan);
    levelText = Ui::Text(top->GetNode(), label, 40, ScreenKit::White, TextAnchor::MiddleLeft);
    levelText->GetNode()->SetName("Level");
    Ui::Place(RectOf(levelText->GetNode()), {0, 0.5f}, {290, 22}, {320, 50});
    // Centred at 430 and 600 wide, the bar runs from 130 to 730 on the 1040 plate and ends before
    // the coin icon, whose left edge is at 767.
    progress = Bar(top, {0, 0.5f}, {430, -24}, {600, 14}, Ui::A(Ui::Cyan, 0.18f), Ui::Cyan);
    Ui::Place(RectOf(Ui::Icon(top->GetNode(), "Coin", 46, Ui::Gold)->GetNode()), {1, 0.5f}, {-250, 0}, {46, 46});
    coinText = Ui::Text(top->GetNode(), "0", 42, ScreenKit::White, TextAnchor::MiddleLeft);
    coinText->GetNode()->SetName("Credits");
    Ui::Place(RectOf(coinText->GetNode()), {1, 0.5f}, {-115, 0}, {210, 50});

    destroyBar = Bar(root, {0.5f, 1}, {0, -196}, {1000, 12}, Ui::A(Ui::Yellow, 0.15f), Ui::Yellow);
    // Bar returns the fill, so the track is reached through its parent.
    destroyBar->GetNode()->Parent()->SetName("Destroyed");
    {
        Node* track = destroyBar->GetNode()->Parent();
        // Each star is anchored at its share of the track's width, so the fill's edge reaches it
        // when that share is destroyed. The last one is pulled 14 left, which leaves 3 of its 17
        // half-width past the end.
        const float at[3] = {Balance::Star2, Balance::Star3, 1.0f};
        for (int i = 0; i < 3; ++i) {
            Image* star = Ui::Icon(track, "Star", 34, Ui::Yellow);
            Ui::Place(RectOf(star->GetNode()), {at[i], 0.5f}, {i == 2 ? -14.0f : 0.0f, -24}, {34, 34});
        }
    }

    // Without a boss in this battle the three boss pointers stay null, which is why the other
    // methods test them.
    if (b.Boss()) {
        RectTransform* boss = Ui::Place(Ui::Plate(r, "Boss", Ui::Red, 0.8f), {0.5f, 1}, {0, -300}, {900, 70});
        bossPlate = boss->GetNode();
        bossBar = Bar(boss, {0.5f, 0.5f}, {110, 0}, {620, 22}, Ui::A(Ui::Red, 0.2f), Ui::Red);
        bossText = Ui::Text(bossPlate, b.L.title, 30, ScreenKit::White, TextAnchor::MiddleLeft);
        Ui::Place(RectOf(bossText->GetNode()), {0, 0.5f}, {130, 0}, {220, 40});
        // The title has 220 units, from 20 to 240, before the bar begins at 250; a long one
        // shrinks down to size 18 instead of running into it.
        bossText->autoSize = true;
        bossText->fontSizeMin = 18;
        bossText->fontSizeMax = 30;
        bossPlate->SetActive(false);
    }

    // The chips all start hidden at the same spot; Show reveals those with power and stacks them.
    chips = Ui::Place(Ui::Rect("Chips", r), {0, 1}, {70, -300}, {110, 100});
    for (int g = 0; g < GateTypeCount; ++g) {
        const Color c = Color::FromBytes(BattleView::Palette()[LevelGen::GateTint(static_cast<GateType>(g))]);
        RectTransform* chip = Ui::Place(Ui::Plate(chips->GetNode(), ScreenKit::With("Chip", g), c, 0.75f),
                                        {0.5f, 0.5f}, {0, 0}, {104, 96});
        Ui::Place(RectOf(Ui::Icon(chip->GetNode(), GateTypeName(static_cast<GateType>(g)), 62, ScreenKit::Whiter(c, 0.3f))
                             ->GetNode()),
                  {0.5f, 0.5f}, {-12, 6}, {62, 62});
        lumo::Label* lv = Ui::Text(chip->GetNode(), "1", 34, ScreenKit::White, TextAnchor::MiddleCenter);
        Ui::Place(RectOf(lv->GetNode()), {1, 0}, {-22, 24}, {40, 40});
        chip->GetNode()->SetActive(false);
        chipRoots[g] = chip->GetNode();
        chipLevels[g] = lv;
    }

    comboText = Ui::Text(r, "", 96, Ui::Yellow, TextAnchor::MiddleRight);
    comboText->GetNode()->SetName("Combo");
    Ui::Place(RectOf(comboText->GetNode()), {1, 1}, {-230, -330}, {380, 110});
    // Long combos shrink to the box, and the pop on each new value grows leftwards from the
    // box's right edge instead of past the screen's.
    comboText->autoSize = true;
    comboText->fontSizeMin = 40;
    comboText->fontSizeMax = 96;
    // Has to follow Place, since it keeps the y that Place set.
    PivotAtRight(RectOf(comboText->GetNode()));
    comboText->GetNode()->SetActive(false);
    comboLabel = Ui::Text(r, "COMBO", 30, Ui::A(Ui::Yellow, 0.8f), TextAnchor::MiddleRight);
    comboLabel->GetNode()->SetName("ComboLabel");
    Ui::Place(RectOf(comboLabel->GetNode()), {1, 1}, {-230, -400}, {380, 40});
    comboLabel->GetNode()->SetActive(false);

    RectTransform* shield = Ui::Place(Ui::Plate(r, "Shield", Ui::Blue, 0.75f), {0.5f, 0}, {0, 36}, {360, 50});
    Ui::Place(RectOf(Ui::Icon(shield->GetNode(), "Shield", 40, Ui::Blue)->GetNode()), {0, 0.5f}, {36, 0}, {40, 40});
    shieldBar = Bar(shield, {0.5f, 0.5f}, {26, 0}, {250, 16}, Ui::A(Ui::Blue, 0.2f), ScreenKit::Whiter(Ui::Blue, 0.4f));

    // Left-handed, the item column and the overdrive button change sides.
    const float itemSide = leftHanded ? 1.0f : 0.0f, side = leftHanded ? -1.0f : 1.0f;
    for (int slot = 0; slot < 3; ++slot) {
        const Color c = ItemColors()[slot];
        Button* item = Ui::Button(r, "", c, [this, slot] {
            if (actions.useItem) actions.useItem(slot);
        }, 46, false);
        item->GetNode()->SetName(ScreenKit::With("Item", slot));
        itemButtons[static_cast<size_t>(slot)] = item->GetNode();
        // Slots sit at heights 110, 258 and 406. Right-handed, x is 84 in from the left edge;
        // left-handed, both anchor and sign flip, giving 84 in from the right.
        Ui::Place(RectOf(item->GetNode()), {itemSide, 0}, {84 * side, 110 + 148.0f * static_cast<float>(slot)}, {136, 136});
        Ui::Place(RectOf(Ui::Icon(item->GetNode(), std::string(DialogText::ItemIcons[slot]), 84, ScreenKit::Whiter(c, 0.3f))->GetNode()), {0.5f, 0.5f},
                  {0, 6}, {84, 84});
        itemCounts[slot] = Ui::Text(item->GetNode(), "", 32, ScreenKit::White, TextAnchor::MiddleCenter);
        itemCounts[slot]->GetNode()->SetName("Count");
        Ui::Place(RectOf(itemCounts[slot]->GetNode()), {1, 0}, {-28, 26}, {60, 40});
    }

    Button* od = Ui::Button(r, "", Ui::Magenta, [this] {
        if (actions.overdrive) actions.overdrive();
    }, 46, false);
    odButton = od->GetNode();
    odButton->SetName("Overdrive");
    odX = OverdriveX * side;
    // Centred at 258 and 432 high, the button spans 42 to 474, the same heights as the item column
    // on the other side.
    Ui::Place(RectOf(odButton), {1 - itemSide, 0}, {odX, 258}, {136, 432});
    odGlow = Ui::Img(odButton, "Glow", Ui::Glow(), Ui::A(Ui::Magenta, 0), false);
    Ui::Place(RectOf(odGlow->GetNode()), {0.5f, 0.5f}, {0, 0}, {300, 640});
    odFill = Bar(RectOf(odButton), {0.5f, 0}, {0, 28}, {100, 14}, Ui::A(Ui::Magenta, 0.2f), Ui::Magenta);
    // A child of the track and not of the fill: the fill is scaled by the charge, so a flash
    // inside it would be invisible on an empty bar.
    odDeny = Ui::Img(odFill->GetNode()->Parent(), "Deny", Ui::White(), Ui::A(ScreenKit::White, 0), false);
    Ui::Stretch(RectOf(odDeny->GetNode()), -4);
    odDeny->GetNode()->SetActive(false);
    Ui::Place(RectOf(Ui::Icon(odButton, "Overdrive", 80, ScreenKit::Whiter(Ui::Magenta, 0.4f))->GetNode()), {0.5f, 1},
              {0, -70}, {80, 80});
    lumo::Label* odText = Ui::Text(odButton, "OVER\nDRIVE", 28, ScreenKit::White, TextAnchor::MiddleCenter);
    Ui::Place(RectOf(odText->GetNode()), {0.5f, 0.5f}, {0, -20}, {130, 90});
    odText->characterSpacing = 0;

    // Banners are text panels and stay on the safe part with the rest of the HUD; call-outs stand
    // where things happen on the battlefield, which fills the whole screen.
    banners = Ui::Stretch(Ui::Rect("Banners", r), 0);
    popups = SafeAreaFit::Attach(Ui::Rect("Popups", r), SafeAreaFit::Mode::Bleed);
    // Comes last because it needs the count labels made above.
    ShowItems();
}

// Takes the centre of the widget's rect to world space, then into the layer's own space, and
// subtracts the layer's corner. In a layer whose rect starts at (-540, -960), the local point (0,
// 0) gives (540, 960). Without a rect, or before Build, the result is zero.
Vec2 Hud::PlaceOf(const Node* n) const {
    RectTransform* rt = RectOf(n);
    if (!rt || !popups) return {};
    const lumo::Rect r = rt->GetRect();
    const Vec3 world = n->WorldMatrix().MultiplyPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
    const Vec3 local = popups->GetNode()->WorldMatrix().Inverse().MultiplyPoint(world);
    const lumo::Rect layer = popups->GetRect();
    return {local.x - layer.x, local.y - layer.y};
}

// The counts are read only here, so this must be called again after the inventory changes.
void Hud::ShowItems() {
    for (int slot = 0; slot < 3; ++slot)
        if (itemCounts[slot]) itemCounts[slot]->text = ScreenKit::With("x", Inventory::Get(ItemIds::FromSlot(slot)));
}

// Reuses the widgets of the first Build. Hiding the plate also brings the chips and the combo back
// up, at the next Show.
void Hud::NewWave(const Battle& b, const std::string& label) {
    levelText->text = label;
    if (bossText) bossText->text = b.L.title;
    if (bossPlate) bossPlate->SetActive(false);
}

void Hud::ShowBossPlate() {
    if (bossPlate) bossPlate->SetActive(true);
}

// An index outside the gate types is ignored. Killing the running tween first lets a quick second
// hit start again from 1.6 without two tweens fighting over the scale.
void Hud::PopChip(int gate) {
    if (gate < 0 || gate >= GateTypeCount) return;
    Node* chip = chipRoots[gate];
    Tweens::Kill(chip);
    chip->localScale = {1.6f, 1.6f, 1};
    Tweens::Scale(chip, {1, 1, 1}, 0.35f).SetEase(Ease::OutBack);
}

// Restarts cleanly when pressed again mid-shake: both nodes' tweens are killed, and the shake is
// measured from odX, not from where the button happens to be, so repeated presses cannot make it
// drift.
void Hud::RefuseOverdrive() {
    Tweens::Kill(odButton);
    Tweens::Kill(odDeny->GetNode());
    RectTransform* rt = RectOf(odButton);
    odDeny->GetNode()->SetActive(true);
    // A damped side-to-side shake, and the empty charge bar flashing white twice.
    Tweens::Float(odButton, 0, 1, RefusalSeconds, [rt, x = odX](float v) {
        rt->SetAnchoredPosition({x + 16 * (1 - v) * Sin(v * 6 * Pi), rt->AnchoredPosition().y});
    }).SetUnscaled();
    Image* flash = odDeny;
    Tweens::Float(flash->GetNode(), 0, 1, RefusalSeconds, [flash](float v) {
        // Alpha starts at 0.9, is 0 at v = 0.25, returns to 0.45 at 0.5 and ends at 0, which makes
        // the two flashes.
        flash->color.a = 0.9f * (1 - v) * (0.5f + 0.5f * Cos(v * 4 * Pi));
    }).SetUnscaled().OnComplete([flash] { flash->GetNode()->SetActive(false); });
}

void Hud::Show(const Battle& b, float dt) {
    const float now = Time::UnscaledTime();

    // In a boss level with a core the bar is stretched to be full at 0.8 of the battle's progress:
    // 0.4 shows as 0.5.
    SetFill(progress, b.Boss() && b.boss.core ? Clamp01(b.Progress() * 1.25f) : b.Progress());
    SetFill(destroyBar, Clamp01(b.DestroyedShare()));

    const float t = Clamp01(b.carry.shield / b.carry.maxShield);
    Node* shieldFill = shieldBar->GetNode();
    // The fill's own scale holds the eased value between frames. At 60 frames a second each one
    // covers about 18% of the remaining gap, and the exponential keeps the speed the same at other
    // frame rates.
    shieldFill->localScale.x = Clamp01(shieldFill->localScale.x + (t - shieldFill->localScale.x) * Approach(dt, 12));
    // Colour and glow follow the true share, not the eased bar, so the warning starts at once.
    shieldBar->color = t < LowShield ? Ui::Red : ScreenKit::Whiter(Ui::Blue, 0.4f);
    // The alpha swings between 0.04 and 0.28.
    danger->color = Ui::A(Ui::Red, t < LowShield ? 0.16f + 0.12f * Sin(9 * now) : 0.0f);

    // shownCoins starts at -1, so a first total of 0 counts as a change too.
    if (b.carry.coins != shownCoins) {
        shownCoins = b.carry.coins;
        coinText->text = Ui::Num(shownCoins);
    }
    if (b.boss.core && bossBar) SetFill(bossBar, b.BossHpFrac());

    // The offset follows the plate's visibility, so showing or hiding the plate needs no further
    // call. Places are counted down from the top: the chips go from -300 to -400.
    const float drop = bossPlate && bossPlate->ActiveSelf() ? BossPlateDrop : 0.0f;
    if (drop != hudDrop) {
        hudDrop = drop;
        chips->SetAnchoredPosition({70, -300 + drop});
        // The combo text is placed by its right edge since its pivot moved; the label below still
        // by its centre.
        RectOf(comboText->GetNode())->SetAnchoredPosition({ComboRight, -330 + drop});
        RectOf(comboLabel->GetNode())->SetAnchoredPosition({-230, -400 + drop});
    }

    int placed = 0;
    for (int g = 0; g < GateTypeCount; ++g) {
        const int p = b.carry.power[g];
        if (p <= 0) continue;
        Node* chip = chipRoots[g];
        if (!chip->ActiveSelf()) chip->SetActive(true);
        // Only chips with power take a place, so the column has no gaps: with gates 0 and 3
        // powered, they sit at 0 and -100.
        RectOf(chip)->SetAnchoredPosition({0, -100.0f * static_cast<float>(placed++)});
        if (chipShown[g] != p) {
            chipShown[g] = p;
            // Power 5 and above reads "M".
            chipLevels[g]->text = p < 5 ? std::to_string(p) : "M";
        }
    }

    // The combo shows from 10 on: yellow below 50, orange up to 199, magenta from 200.
    if (b.combo > 9) {
        comboText->GetNode()->SetActive(true);
        comboLabel->GetNode()->SetActive(true);
        if (b.combo != shownCombo) {
            comboText->text = ScreenKit::With("x", b.combo);
            comboText->color = b.combo >= 200 ? Ui::Magenta : b.combo < 50 ? Ui::Yellow : Ui::Orange;
            comboText->GetNode()->localScale = {1.25f, 1.25f, 1};
        }
        Node* n = comboText->GetNode();
        // Shrinks the pop back to 1; at 60 frames a second, 1.25 becomes about 1.2 within the same
        // call.
        const float s = n->localScale.x + (1 - n->localScale.x) * Approach(dt, 14);
        n->localScale = {s, s, 1};
        // Full while comboTimer is at least 0.5, then fading with it: 0.25 gives half. It is
        // applied after the colour above, which would otherwise overwrite the alpha.
        const float alpha = Clamp01(b.comboTimer * 2);
        comboText->color.a = alpha;
        comboLabel->color.a = alpha;
    } else {
        comboText->GetNode()->SetActive(false);
        comboLabel->GetNode()->SetActive(false);
    }
    // Kept up to date while the read is hidden as well, so a combo that breaks and climbs back to
    // the same number pops again.
    shownCombo = b.combo;

    if (b.overdrive > 0) {
        // Measured against the full duration including the perk's extra time, so a lengthened
        // overdrive still starts from a full bar and does not sit clamped.
        SetFill(odFill, Clamp01(b.overdrive / (b.perks->overdriveAdd + Balance::OverdriveTime)));
        odFill->color = ScreenKit::White;
    } else {
        SetFill(odFill, Clamp01(b.carry.charge / Balance::OverdriveNeed));
        odFill->color = Ui::Magenta;
    }
    if (b.OverdriveReady()) {
        odGlow->color.a = 0.35f + 0.25f * Sin(8 * now);
        // Same sine as the glow, so the button is largest when the glow is brightest.
        const float s = 1 + 0.05f * Sin(8 * now);
        odButton->localScale = {s, s, 1};
    } else {
        // Reset on every call, or the button would stay frozen at whatever point of the pulse it
        // had reached.
        odGlow->color.a = 0;
        odButton->localScale = {1, 1, 1};
    }
}

}  // namespace lumo
