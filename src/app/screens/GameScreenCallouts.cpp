// The game screen's call-outs and banners, and its reaction to the battle's effect events.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "app/App.h"
#include "app/screens/ScreenKit.h"
#include "app/screens/GameScreen.h"

#include "engine/core/Haptics.h"
#include "progress/SaveManager.h"
#include "app/screens/Labels.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Label.h"
#include "levels/Endless.h"
#include "levels/LevelGen.h"
#include "shared/MathUtil.h"
#include "ui/Ui.h"
#include "view/Sfx.h"
#include "view/battle/BattleView.h"

namespace lumo {

// The order has to follow the gate numbers in GateType, because OnFx uses the number from the
// effect as an index.
const std::array<std::string, GateTypeCount> GameScreen::GateNames = {
    "MULTISHOT", "RAPID FIRE", "CHAIN LIGHTNING", "PRISM LASER", "SWARM MISSILE",
    "PIERCE ROUND", "SHIELD CELL", "SHRAPNEL", "WINGMEN", "PLASMA ORB"};

namespace {


// "-2.5" or "-3": at most one decimal.
std::string HurtText(float a) {
    // Rounds to tenths first, then drops the decimal if the result is whole: 2.46 shows as "-2.5",
    // while 2.96 rounds to 3.0 and shows as "-3".
    const float r = RoundHalfEven(a * 10) / 10;
    char buf[32];
    if (r == static_cast<float>(static_cast<int>(r))) std::snprintf(buf, sizeof buf, "-%d", static_cast<int>(r));
    else std::snprintf(buf, sizeof buf, "-%.1f", static_cast<double>(r));
    return buf;
}

// Tested from the highest threshold down, so the first match is the best word earned: 250 gives
// "RAMPAGE!".
const char* ComboWord(int n) {
    if (n >= 800) return "GODLIKE!";
    if (n >= 400) return "UNSTOPPABLE!";
    if (n >= 200) return "RAMPAGE!";
    if (n >= 100) return "SHREDDER!";
    if (n >= 50) return "BREAKER!";
    return "NICE!";
}

}  // namespace

lumo::Label* GameScreen::Popup(std::string_view text, Color color, float size, Vec2 canvasPos, float hold) {
    return Callout(text, color, size, canvasPos, hold, true);
}

// The asked place when nothing there is covered, else the nearest free one a row below, then a
// row above, and so on; the asked place when none is free.
Vec2 GameScreen::FreeSlot(Vec2 at, Vec2 half) const {
    // Margins from the lower and upper canvas edge that a moved call-out must stay clear of.
    constexpr float Bottom = 240, Top = 300;
    // One row is the new call-out's full height plus a gap of 8, so a half height of 50 moves it
    // by 108.
    const float step = half.y * 2 + 8;
    for (int k = 0; k <= 10; ++k) {
        // Steps 0, 1, 2, 3, 4 give rows 0, -1, +1, -2, +2, ending at five rows above: eleven
        // places in all.
        const float rows = static_cast<float>((k + 1) / 2);
        const float y = at.y + (k % 2 == 1 ? -rows : rows) * step;
        // Only moved places are held to the margins; the asked place is accepted as it is.
        if (k > 0 && (y - half.y < Bottom || y + half.y > H() - Top)) continue;
        bool free = true;
        // Two boxes are clear of each other once their centres are at least the sum of their half
        // sizes apart on one axis. Boxes that merely touch count as free.
        for (const Slot& s : slots)
            free = free && (std::abs(at.x - s.centre.x) >= half.x + s.half.x || std::abs(y - s.centre.y) >= half.y + s.half.y);
        if (free) return {at.x, y};
    }
    return at;
}

// Reuses a faded label if there is one and creates one otherwise. A slotted call-out may be moved
// to a free place and holds it until RecyclePopup; one without a slot stays where it was asked for
// and blocks no other.
lumo::Label* GameScreen::Callout(std::string_view text, Color color, float size, Vec2 canvasPos, float hold,
                                 bool slotted) {
    lumo::Label* label = nullptr;
    if (freePopups.empty()) {
        label = Ui::Text(hud.Popups()->GetNode(), std::string(text), size, color, TextAnchor::MiddleCenter);
        freePopups.reserve(++popupCount);  // room to take every call-out back without growing
        // Each label holds at most one slot, so the number of labels made is also enough room
        // here.
        slots.reserve(popupCount);
    } else {
        label = freePopups.back();
        freePopups.pop_back();
        label->text.assign(text.data(), text.size());
        label->fontSize = size;
        // Also brings back the alpha, which the label's last fade left at 0.
        label->color = color;
        label->GetNode()->SetActive(true);
        // Moves it behind its siblings in order, so that it is drawn over call-outs already
        // showing.
        label->GetNode()->SetAsLastSibling();
    }
    Node* n = label->GetNode();
    if (slotted) {
        // Measured after the text and size are set. The width is capped at 500 each side to match
        // the 1000 wide rect, and 0.65 of the size is half the rect's height: size 100 gives 65 of
        // 130.
        const Vec2 half{std::min(500.0f, label->PreferredWidth() / 2 + 12), size * 0.65f};
        // The place found replaces the asked one, so the rise at the end also starts from it.
        canvasPos = FreeSlot(canvasPos, half);
        slots.push_back({label, canvasPos, half});
    }
    Ui::Place(RectOf(n), {0, 0}, canvasPos, {1000, size * 1.3f});
    n->localScale = {0.3f, 0.3f, 1};
    // Pops in over 0.2 s, then splits the hold: with 1.2 it stands for 0.72 s, then rises 90 while
    // fading for 0.48 s. The slot stays at the starting place during the rise.
    Tweens::NewSequence(n)
        .SetUnscaled()
        .Append(Tweens::Scale(n, {1.15f, 1.15f, 1}, 0.12f).SetEase(Ease::OutCubic))
        .Append(Tweens::Scale(n, {1, 1, 1}, 0.08f))
        .AppendInterval(hold * 0.6f)
        .Append(Tweens::MoveY(n, canvasPos.y + 90, hold * 0.4f).SetEase(Ease::InCubic))
        .Join(Tweens::Fade(label, 0, hold * 0.4f))
        .OnComplete([this, label] { RecyclePopup(label); });
    return label;
}

// Runs at the end of the call-out's tween, or by hand after that tween was killed. It must run
// once per showing, or the label would be in the free list twice and be handed to two call-outs.
void GameScreen::RecyclePopup(lumo::Label* label) {
    // A pointer left here would let a later event take down the label after it had been reused for
    // another text.
    if (comboWord == label) comboWord = nullptr;
    if (readyWord == label) readyWord = nullptr;
    // Finds nothing for a call-out that was shown without a slot, such as a coin.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].label == label) {
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    label->GetNode()->SetActive(false);
    freePopups.push_back(label);
}

// Unlike call-outs, a banner is built anew each time and destroyed with its two labels when it
// closes.
void GameScreen::Banner(const std::string& title, const std::string& sub, Color color) {
    RectTransform* plate = Ui::Place(Ui::Plate(hud.Banners()->GetNode(), "Banner", color, 0.82f), {0.5f, 0.5f}, {0, 260},
                                     {1080, 230});
    Node* n = plate->GetNode();
    lumo::Label* t = Ui::Text(n, title, 104, ScreenKit::Whiter(color, 0.4f), TextAnchor::MiddleCenter);
    Ui::Place(RectOf(t->GetNode()), {0.5f, 0.5f}, {0, 30}, {1000, 120});
    lumo::Label* s = Ui::Text(n, sub, 38, ScreenKit::White, TextAnchor::MiddleCenter);
    Ui::Place(RectOf(s->GetNode()), {0.5f, 0.5f}, {0, -66}, {1000, 50});
    s->characterSpacing = 16;
    // Starts flat, so that it unfolds from its middle line: 0.18 s to open, 1.3 s to read, 0.15 s
    // to close.
    n->localScale.y = 0;
    Tweens::NewSequence(n)
        .SetUnscaled()
        .Append(Tweens::ScaleY(n, 1, 0.18f).SetEase(Ease::OutBack))
        .AppendInterval(1.3f)
        .Append(Tweens::ScaleY(n, 0, 0.15f))
        .OnComplete([n] { Scene::Destroy(n); });
}

// Reads the layout of the current battle, so the new battle must be in place before the call. An
// endless wave names its mutator if it has one and its chapter if not.
void GameScreen::Intro() {
    if (Endless()) {
        const std::string sub = battle->L.mut != Mutator::None ? Endless::MutatorName(battle->L.mut)
                                                           : LevelGen::ChapterNames[battle->L.chapter];
        Banner(Labels::Wave(wave), sub, battle->L.big ? Ui::Red : Ui::Magenta);
    } else if (battle->L.big) {
        Banner("BOSS SECTOR " + Labels::TwoDigits(level), battle->L.title, Ui::Red);
    } else {
        Banner("SECTOR " + Labels::TwoDigits(level), LevelGen::ChapterOf(level), Ui::Cyan);
    }
}

int GameScreen::VibrationFor(FxType type) {
    switch (type) {
        case FxType::Hurt: return 40;
        case FxType::GateBreak: return 20;
        case FxType::PhaseShift: return 60;  // a core of a big boss falls
        case FxType::BossDeath: return 120;  // the last one
        default: return 0;
    }
}

void GameScreen::OnFx(const Fx& f) {
    if (SaveManager::Data().vibration) Haptics::Pulse(VibrationFor(f.type));
    const float h = H();
    // Effects come in battle units, while call-outs are placed in canvas pixels.
    const float y = f.y * App::UnitPx;
    switch (f.type) {
        case FxType::GateBreak: {
            const int gate = static_cast<int>(f.a);
            // The gate number arrives as a float and indexes GateNames, so one outside the table
            // is dropped before it is used.
            if (gate < 0 || gate >= GateTypeCount) return;
            // Keeps the name clear of both ends of the screen: on a canvas 1920 high it lands
            // between 700 and 1320.
            float at = Clamp(y, 700.0f, h - 600);
            // Every second gate name sits 100 higher, so that gates broken in quick succession
            // start at different heights.
            if (gatePopups % 2 == 1) at += 100;
            Popup(GateNames[gate], ScreenKit::Whiter(Color::FromBytes(BattleView::Palette()[static_cast<size_t>(f.tint) % BattleView::Palette().size()]), 0.35f), 78, {540, at}, 1);
            ++gatePopups;
            hud.PopChip(gate);
            guide.GateBroken();
            break;
        }
        case FxType::Hurt: Popup(HurtText(f.a), Ui::Red, 60, {540, 420}, 0.6f); break;
        case FxType::Coin:
            // Credits pop where they were won, small and many: they take no place from the others.
            Callout(ScreenKit::With("+", static_cast<int>(f.a)), Ui::Gold, 34, {f.x * App::UnitPx, y}, 0.5f, false);
            break;
        case FxType::BossDeath: Popup("CORE SHATTERED", ScreenKit::White, 110, {540, h * 0.55f}, 2); break;
        case FxType::Combo: {
            const int n = static_cast<int>(f.a);
            if (comboWord) {
                // A new combo word replaces the old one at once. The killed tween no longer
                // recycles its label, so that is done by hand here, and before the new Popup so
                // that the old word's place is free again.
                Tweens::Kill(comboWord->GetNode());
                RecyclePopup(comboWord);
            }
            const bool big = n >= 200;
            comboWord = Popup(ComboWord(n), big ? Ui::Magenta : Ui::Yellow, big ? 100.0f : 76.0f, {540, h * 0.66f}, 0.8f);
            break;
        }
        // Remembered so that firing the overdrive can take the words down before they fade.
        case FxType::Ready: readyWord = Popup("OVERDRIVE READY", Ui::Magenta, 60, {540, 420}, 1); break;
        case FxType::OverdriveOn:
            guide.OverdriveFired();
            if (readyWord) {
                Tweens::Kill(readyWord->GetNode());
                RecyclePopup(readyWord);
            }
            break;
        case FxType::Interrupt:
            if (f.tint == 9) Popup("GUARD DOWN!", Ui::Blue, 80, {540, h * 0.6f}, 1.1f);
            else Popup("STAGGERED!  x2 DAMAGE", Ui::Yellow, 80, {540, h * 0.6f}, 1.1f);
            break;
        case FxType::PhaseShift:
            // The effect counts from 0 and the player from 1: a value of 1 shows "PHASE 2".
            Popup(ScreenKit::With("PHASE ", static_cast<int>(f.a) + 1), Ui::Red, 120, {540, h * 0.58f}, 1.2f);
            break;
        case FxType::ChargeFire: Popup("DIRECT HIT", Ui::Red, 70, {540, 700}, 0.8f); break;
        case FxType::Egg: {
            const int cal = static_cast<int>(f.a);
            std::string text;
            // With the caliber at its top of 4, the first egg still announces the maximum and
            // later ones show "+300". The count lasts as long as the screen, across endless waves
            // too.
            if (battle->carry.caliber >= 4 && f.a >= 4) text = eggMaxed++ == 0 ? "CALIBER " + std::to_string(cal) + " MAX" : "+300";
            else text = ScreenKit::With("CALIBER ", cal) + (f.a >= 4 ? " MAX" : " UP");
            Popup(text, {1, 0.93f, 0.6f, 1}, 70, {540, Clamp(y, 600.0f, h - 600)}, 0.9f);
            break;
        }
        case FxType::OverdriveOff: Sfx::MusicPitch(1); break;
        case FxType::BossArrive:
            Banner(battle->L.big ? "WARNING" : "INTRUDER", battle->L.title + " ONLINE", battle->L.big ? Ui::Red : Ui::Orange);
            hud.ShowBossPlate();
            break;
        default: break;
    }
}

}  // namespace lumo
