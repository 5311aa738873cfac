#pragma once
#include <string_view>
#include <vector>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "battle/Battle.h"
#include "battle/Chip.h"
#include "battle/Fx.h"
#include "battle/Perks.h"
#include "engine/core/Component.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

class BattleView;
class Image;
class Node;
class RectTransform;
class Label;

// The screen of one campaign level or one endless run: owns the running Battle (the root's
// battle view steps and draws it), lays the HUD over it, turns touches into the gun's aim, books
// the result once the battle has ended and opens the matching run dialog. In endless mode it
// strings waves together, carrying the run's state from one battle to the next. Lives on the
// safe-area rect "Game" that App::StartLevel creates; destroyed by the next screen switch.
class GameScreen : public Component {
public:
    static constexpr float WinDelay = 1.5f;   // unscaled seconds from the end of a battle to its dialog
    static constexpr float LossDelay = 1.3f;

    static const std::array<std::string, GateTypeCount> GateNames;
    static const std::array<std::string, 3> ItemIcons;
    // The palette is read from text when the UI kit starts, so this is a function, not a table
    // initialised before it.
    static const std::array<Color, 3>& ItemColors();

    std::unique_ptr<Battle> B;
    int Level = 1;
    int Wave = 1;
    int runSeed = 0;
    std::unique_ptr<Perks> perks;  // endless only
    bool ended = false;
    bool reviveUsed = false;
    float endDelay = 0;
    int shownCombo = 0;
    // How far the chip column and the combo read sit below their places while the boss plate
    // shows: at their own places the plate's ends run under them.
    static constexpr float BossPlateDrop = -100;
    float hudDrop = 0;
    int gatePopups = 0;
    int eggMaxed = 0;
    lumo::Label* comboWord = nullptr;
    // Call-outs that have faded, kept for the next ones so that play creates no widgets.
    std::vector<lumo::Label*> freePopups;
    size_t popupCount = 0;

    bool Endless() const { return Level > 100; }
    // "SECTOR 07", "BOSS 10", or "WAVE 03" in endless mode.
    std::string Label() const;

    void Begin(int level);
    void NextWave();
    void Revive();
    void BankLoss();
    void Pause();
    bool UseItem(int slot);
    bool TryOverdrive();
    void RefreshItems();

    // Call-outs and banners over the HUD, all on unscaled time.
    lumo::Label* Popup(std::string_view text, Color color, float size, Vec2 canvasPos, float hold);
    void RecyclePopup(lumo::Label* label);
    void Banner(const std::string& title, const std::string& sub, Color color);
    void Intro();
    void OnFx(const Fx& f);

    void Update() override;
    void OnDestroy() override;

private:
    void BuildHud();
    void Finish();
    void Refresh(float dt);
    void PopChip(int gate);
    float H() const;

    BattleView* stage = nullptr;
    RectTransform* root = nullptr;
    RectTransform* popups = nullptr;
    RectTransform* banners = nullptr;
    RectTransform* chips = nullptr;
    lumo::Label* levelText = nullptr;
    lumo::Label* coinText = nullptr;
    lumo::Label* comboText = nullptr;
    lumo::Label* comboLabel = nullptr;
    lumo::Label* bossText = nullptr;
    Image* progress = nullptr;
    Image* destroyBar = nullptr;
    Image* shieldBar = nullptr;
    Image* bossBar = nullptr;
    Image* odFill = nullptr;
    Image* odGlow = nullptr;
    Image* danger = nullptr;
    Node* bossPlate = nullptr;
    Node* odButton = nullptr;
    std::array<lumo::Label*, 3> itemCounts{};
    std::array<Node*, GateTypeCount> chipRoots{};
    std::array<lumo::Label*, GateTypeCount> chipLevels{};
    std::array<int, GateTypeCount> chipShown{};
    int shownCoins = -1;
};

}  // namespace lumo
