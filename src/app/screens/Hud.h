#pragma once
#include <array>
#include <functional>
#include <string>

#include "levels/GateType.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

class Battle;
class Image;
class Label;
class Node;
class RectTransform;

// The HUD of a run, laid over its battle on the game screen's rect: the touch pad, the low-shield
// glow, the top plate (pause, level, progress, credits), the destroy bar with its stars, the boss
// plate, the chip column, the combo read, the shield, the three items and the overdrive button,
// and the layers the screen's banners and call-outs go on. It shows a const Battle& and changes
// nothing in it; what a touch or a button does is handed in, so the run's flow stays with the
// screen. Show runs once a frame after the battle's step; nothing it does allocates once the
// widgets exist, except a text that changed.
class Hud {
public:
    // How far the chip column and the combo read sit below their places while the boss plate
    // shows: at their own places the plate's ends run under them.
    static constexpr float BossPlateDrop = -100;

    // The palette is read from text when the UI kit starts, so this is a function, not a table
    // initialised before it.
    static const std::array<Color, 3>& ItemColors();

    struct Actions {
        std::function<void()> pause;
        std::function<void(int slot)> useItem;
        std::function<void()> overdrive;
        std::function<void(Vec2 canvas)> aimDown;  // a finger down on the pad, canvas units
        std::function<void(Vec2 canvas)> aim;      // the finger dragged
        std::function<void()> dragged;             // the finger moved on the pad
    };

    // Set before Build: the item column on the right and the overdrive button on the left.
    bool leftHanded = false;

    // The widgets under root for this battle (a boss plate only for a boss level) and label.
    void Build(RectTransform* root, const Battle& b, const std::string& label, Actions actions);
    // The battle as the frame's step left it; unscaledDt eases the shield bar and the combo.
    void Show(const Battle& b, float unscaledDt);
    // The item counts from the inventory.
    void ShowItems();
    // The next wave of an endless run: its label and boss title, the plate hidden again.
    void NewWave(const Battle& b, const std::string& label);
    void ShowBossPlate();
    // A gate of this kind was shot: its chip pops.
    void PopChip(int gate);
    // OVERDRIVE was pressed before it was charged: the button shakes and its charge bar flashes,
    // so the tap is seen even with the sound off.
    void RefuseOverdrive();

    RectTransform* Banners() const { return banners; }
    RectTransform* Popups() const { return popups; }
    Node* ItemButton(int slot) const { return slot >= 0 && slot < 3 ? itemButtons[static_cast<size_t>(slot)] : nullptr; }
    Node* OverdriveButton() const { return odButton; }
    // Where a widget's centre is in the call-out layer: canvas units from its bottom-left corner.
    Vec2 PlaceOf(const Node* n) const;

private:
    Actions actions;
    RectTransform* popups = nullptr;
    RectTransform* banners = nullptr;
    RectTransform* chips = nullptr;
    Label* levelText = nullptr;
    Label* coinText = nullptr;
    Label* comboText = nullptr;
    Label* comboLabel = nullptr;
    Label* bossText = nullptr;
    Image* progress = nullptr;
    Image* destroyBar = nullptr;
    Image* shieldBar = nullptr;
    Image* bossBar = nullptr;
    Image* odFill = nullptr;
    Image* odGlow = nullptr;
    Image* odDeny = nullptr;
    Image* danger = nullptr;
    Node* bossPlate = nullptr;
    Node* odButton = nullptr;
    float odX = 0;  // the overdrive button's place, on the side handedness gives it
    std::array<Label*, 3> itemCounts{};
    std::array<Node*, 3> itemButtons{};
    std::array<Node*, GateTypeCount> chipRoots{};
    std::array<Label*, GateTypeCount> chipLevels{};
    std::array<int, GateTypeCount> chipShown{};
    int shownCoins = -1;
    int shownCombo = 0;
    float hudDrop = 0;
};

}  // namespace lumo
