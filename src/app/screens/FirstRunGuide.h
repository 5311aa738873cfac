#pragma once
#include <string>

#include "shared/Vec2.h"

namespace lumo {

class Battle;
class Hud;
class Image;
class Label;
class Node;

// The first-run tips over sector 01: a hand that shows "DRAG TO AIM" until the first drag, a
// pointer at the first gate on screen, at each item button while the player holds that item, and
// at OVERDRIVE when it is first ready. One tip at a time; each is shown once per save (the save's
// tipsSeen bits, written when a tip has been shown) and the settings can clear them. It reads the
// battle and the HUD, changes neither, and owns only its own two widgets on the call-out layer.
class FirstRunGuide {
public:
    enum Tip : int { Aim = 1, Gate = 2, Item0 = 4, Item1 = 8, Item2 = 16, Overdrive = 32 };

    static constexpr float TipSeconds = 5;      // a pointer goes by itself after this long
    static constexpr float FirstItemAt = 10;    // battle seconds before the first item tip
    static constexpr float Gap = 1.5f;          // unscaled seconds between two tips

    // For a run of this level: only sector 01 has tips, and only those not seen yet.
    void Begin(int level, Hud& hud);
    // Once a frame after the HUD: starts, moves and ends the tips.
    void Show(const Battle& b, float unscaledDt);

    // What the player did, as the game screen learns it.
    void Dragged();
    void GateBroken();
    void ItemUsed(int slot);
    void OverdriveFired();

    // The tip on screen (0 when none), for tests and scripts.
    int Showing() const { return showing; }

private:
    bool Pending(Tip t) const;
    void Start(Tip t, const std::string& caption);
    // Ends the tip on screen: seen (Finish), or to come again (Hide).
    void Finish();
    void Hide();
    void PointAt(Vec2 target, bool fromBelow);
    void Build();

    Hud* hud = nullptr;
    bool active = false;
    int showing = 0;
    float shownFor = 0;
    float idle = 0;
    Node* root = nullptr;
    Image* hand = nullptr;
    Label* caption = nullptr;
};

}  // namespace lumo
