#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "shared/Color.h"

namespace lumo {

class Battle;
class Button;
class Node;
class RectTransform;
class Label;

// The main menu over a self-playing battle: logo, wallet and star totals, the level card with its
// stepper, the play button and the upgrade, shop, gift-code and settings buttons. Listens to
// inventory changes and save replacements only while enabled.
class HomeScreen : public Component {
public:
    static constexpr float AttractRestart = 1.5f;  // unscaled seconds after an attract battle ends

    HomeScreen();
    ~HomeScreen() override;

    // Rewrites totals, level card, star row and stepper looks from the save and App::SelectedLevel.
    void Refresh();
    // Moves the selection by d within 1..App::MaxLevel.
    void Step(int d);
    // A new background battle on the stage: campaign level 3, 4 or 5, auto-aimed, never worn down.
    void StartAttract();
    // One logo word with its jittering shadow.
    void Logo(RectTransform* rt, const std::string& word, float y, Color c, float size);

    // The level card's title for selection s: "SECTOR 07", "BOSS 10" or "ENDLESS".
    static std::string Title(int s);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Build();

    Label* coins = nullptr;
    Label* starText = nullptr;
    Label* levelTitle = nullptr;
    Label* levelSub = nullptr;
    Label* recommended = nullptr;
    Node* endlessCard = nullptr;
    Button* prev = nullptr;
    Button* next = nullptr;
    Button* watch = nullptr;  // the level card's REPLAY of its best run
    Node* stars = nullptr;
    Node* card = nullptr;
    std::unique_ptr<Battle> attract;
    float restart = 0;
    bool built = false;
    uint64_t inventoryToken = 0;
    uint64_t replacedToken = 0;
};

}  // namespace lumo
