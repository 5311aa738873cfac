/*
 * Runs the tips as a small state machine driven by Show once a frame. With a tip up, Show moves
 * the pointer or ends the tip; with none, it waits out the gap and starts the next pending one by
 * priority. Player actions reported from outside end only the tip they belong to. Finish records a
 * tip in the save, while Hide drops it unrecorded so that it can return. Begin must come first,
 * and the widgets are built on the first tip and then reused.
 */
#include "app/screens/FirstRunGuide.h"

#include <algorithm>
#include <array>
#include <numbers>

#include "app/App.h"
#include "app/screens/Hud.h"
#include "app/screens/ScreenKit.h"
#include "battle/Battle.h"
#include "engine/core/GameClock.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "progress/SaveManager.h"
#include "shared/MathUtil.h"
#include "ui/Ui.h"

namespace lumo {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float HandSize = 150;
// Both tables are indexed by item slot and must keep the same order.
constexpr std::array<const char*, 3> ItemTips = {"TAP FOR AN EMP BLAST", "TAP TO FREEZE TIME", "TAP FOR AN ORBITAL STRIKE"};
constexpr std::array<FirstRunGuide::Tip, 3> ItemBits = {FirstRunGuide::Item0, FirstRunGuide::Item1,
                                                        FirstRunGuide::Item2};

// The lowest living gate well inside the view, where a pointer below it has room.
const Slab* GateInView(const Battle& b) {
    const Slab* best = nullptr;
    for (const Slab& s : b.L.slabs) {
        if (!s.alive || s.kind != CellKind::Gate) continue;
        const float y = b.SlabCentre(s).y;
        // The larger margin at the bottom leaves space for the hand and caption under the gate.
        if (y < 26 || y > b.ViewTop - 8) continue;
        if (!best || y < b.SlabCentre(*best).y) best = &s;
    }
    return best;
}

}  // namespace

// The idle time starts at a full gap, so the first tip need not wait. Only the bits in AllTips
// count towards being done.
void FirstRunGuide::Begin(int level, Hud& h) {
    hud = &h;
    active = level == 1 && (SaveManager::Data().tipsSeen & SaveData::AllTips) != SaveData::AllTips;
    showing = 0;
    idle = Gap;
}

bool FirstRunGuide::Pending(Tip t) const { return (SaveManager::Data().tipsSeen & t) == 0; }

void FirstRunGuide::Build() {
    root = Ui::Rect("Tip", hud->Popups()->GetNode())->GetNode();
    Ui::Stretch(RectOf(root), 0);
    hand = Ui::Icon(root, "Hand", HandSize, ScreenKit::White);
    hand->GetNode()->SetName("Hand");
    caption = Ui::Text(root, "", 50, ScreenKit::Whiter(Ui::Cyan, 0.5f), TextAnchor::MiddleCenter);
    caption->GetNode()->SetName("Caption");
    caption->characterSpacing = 6;
    caption->autoSize = true;
    caption->fontSizeMin = 30;
    caption->fontSizeMax = 50;
}

void FirstRunGuide::Start(Tip t, const std::string& text) {
    if (!root) Build();
    showing = t;
    shownFor = 0;
    root->SetActive(true);
    // Keeps the tip in front of other call-outs added to the layer since.
    root->SetAsLastSibling();
    caption->text = text;
}

// Does nothing without a tip up. Otherwise it stores the bit at once and restarts the gap; when
// the last bit is set, active goes false and Show returns early from then on.
void FirstRunGuide::Finish() {
    if (!showing) return;
    SaveManager::Data().tipsSeen |= showing;
    SaveManager::Save("tips");
    showing = 0;
    idle = 0;
    root->SetActive(false);
    active = (SaveManager::Data().tipsSeen & SaveData::AllTips) != SaveData::AllTips;
}

// The save is left alone, so the tip stays pending, but it still has to wait out a new gap.
void FirstRunGuide::Hide() {
    showing = 0;
    idle = 0;
    root->SetActive(false);
}

// A drag counts only while the aim tip is up; earlier drags leave it pending.
void FirstRunGuide::Dragged() {
    if (showing == Aim) Finish();
}

void FirstRunGuide::GateBroken() {
    if (showing == Gate) Finish();
}

void FirstRunGuide::ItemUsed(int slot) {
    // The range is checked before the table is indexed, so an odd slot is ignored.
    if (slot >= 0 && slot < 3 && showing == ItemBits[static_cast<size_t>(slot)]) Finish();
}

void FirstRunGuide::OverdriveFired() {
    if (showing == Overdrive) Finish();
}

// The hand's fingertip at target with a small tap-like bob; up points from below, otherwise
// sideways from the open side of the screen, the caption beside the hand.
void FirstRunGuide::PointAt(Vec2 target, bool fromBelow) {
    // Swings between 0 and 14 units, about once every 0.9 seconds.
    const float bob = 14 * (0.5f + 0.5f * Sin(shownFor * 7));
    RectTransform* h = RectOf(hand->GetNode());
    RectTransform* c = RectOf(caption->GetNode());
    if (fromBelow) {
        const Vec2 at{target.x, target.y - HandSize * 0.55f - bob};
        Ui::Place(h, {0, 0}, at, {HandSize, HandSize});
        hand->GetNode()->localRotation = 0;
        caption->alignment = TextAnchor::MiddleCenter;
        // The caption is centred on the screen, not under the target, because its width of 1000
        // would run off the side.
        Ui::Place(c, {0, 0}, {App::RefWidth / 2, at.y - HandSize * 0.75f}, {1000, 70});
        return;
    }
    // A target in the left half gives +1: the hand stands to its right, turned a quarter, with the
    // caption further right. The right half mirrors this.
    const float side = target.x < App::RefWidth / 2 ? 1.0f : -1.0f;  // which way the open screen is
    const Vec2 at{target.x + side * (HandSize * 0.5f + 80 + bob), target.y};
    Ui::Place(h, {0, 0}, at, {HandSize, HandSize});
    hand->GetNode()->localRotation = side * Pi / 2;
    caption->alignment = side > 0 ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight;
    // 330 is half the caption's width, so its near edge lies 20 beyond the hand.
    Ui::Place(c, {0, 0}, {at.x + side * (HandSize * 0.5f + 20 + 330), at.y}, {660, 70});
}

void FirstRunGuide::Show(const Battle& b, float dt) {
    if (!active || !hud) return;
    const bool playing = b.state == BattleState::Playing;
    if (showing) {
        shownFor += dt;
        if (!playing) {
            // The run ended under the tip: it was not seen through, so it comes again next run.
            Hide();
            return;
        }
    } else {
        idle += dt;
    }

    switch (showing) {
        case Aim: {
            // A thumb sweeping over the lower half of the screen.
            const float x = App::RefWidth / 2 + 220 * Sin(shownFor * 2.4f);
            PointAt({x, 860}, true);
            return;
        }
        case Gate: {
            const Slab* g = GateInView(b);
            // The gate is looked up afresh each frame, so the pointer can move on to another one.
            // When none is left in view, or after 8 seconds, the tip counts as seen.
            if (!g || shownFor > TipSeconds + 3) {
                Finish();
                return;
            }
            const Vec2 c = b.SlabCentre(*g);
            // Points at the gate's lower edge, converted from world to canvas units.
            PointAt({c.x * App::UnitPx, (c.y - g->h / 2.0f) * App::UnitPx}, true);
            return;
        }
        case Overdrive:
            if (shownFor > TipSeconds) Finish();
            else PointAt(hud->PlaceOf(hud->OverdriveButton()), false);
            return;
        case Item0:
        case Item1:
        case Item2: {
            const int slot = showing == Item0 ? 0 : showing == Item1 ? 1 : 2;
            if (Pending(Overdrive) && b.OverdriveReady()) {
                // OVERDRIVE READY goes up where the lower item tips stand, and the overdrive tip
                // matters more now: this one comes back later.
                Hide();
            } else if (shownFor > TipSeconds) {
                Finish();
            } else {
                PointAt(hud->PlaceOf(hud->ItemButton(slot)), false);
            }
            return;
        }
        default: break;
    }

    // Idle time runs on during a pause, so the pause is tested here to keep new tips from
    // starting.
    if (!playing || GameClock::Paused() || idle < Gap) return;
    // The aim tip holds back the others until seen. A pending gate tip does not: with no gate in
    // view the later tips get their chance.
    if (Pending(Aim)) {
        Start(Aim, "DRAG TO AIM");
    } else if (Pending(Gate) && GateInView(b)) {
        Start(Gate, "SHOOT GATES FOR WEAPONS");
    } else if (Pending(Overdrive) && b.OverdriveReady()) {
        Start(Overdrive, "TAP FOR OVERDRIVE");
    } else if (b.time >= FirstItemAt) {
        // Starts the first unseen item the player holds. Items not held stay pending, so they can
        // still be explained in a later run.
        for (int slot = 0; slot < 3; ++slot)
            if (Pending(ItemBits[static_cast<size_t>(slot)]) && Inventory::Get(ItemIds::FromSlot(slot)) > 0) {
                Start(ItemBits[static_cast<size_t>(slot)], ItemTips[static_cast<size_t>(slot)]);
                break;
            }
    }
}

}  // namespace lumo
