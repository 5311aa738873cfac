#pragma once
#include <string_view>
#include <vector>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/screens/AimControl.h"
#include "app/screens/FirstRunGuide.h"
#include "app/screens/Hud.h"
#include "battle/Battle.h"
#include "battle/Chip.h"
#include "battle/Fx.h"
#include "battle/Perks.h"
#include "battle/ReplayWriter.h"
#include "engine/core/Component.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

class BattleView;
class RectTransform;
class Label;

// The screen of one campaign level or one endless run: owns the running Battle (the root's
// battle view steps and draws it), lays its Hud over it, turns touches into the gun's aim, books
// the result once the battle has ended and opens the matching run dialog. In endless mode it
// strings waves together, carrying the run's state from one battle to the next. Lives on the
// safe-area rect "Game" that App::StartLevel creates; destroyed by the next screen switch.
class GameScreen : public Component {
public:
    static constexpr float WinDelay = 1.5f;   // unscaled seconds from the end of a battle to its dialog
    static constexpr float LossDelay = 1.3f;

    static const std::array<std::string, GateTypeCount> GateNames;

    // The running battle (null before Begin); the dialogs, the scripted driver and tests read it.
    Battle* B() { return battle.get(); }
    const Battle* B() const { return battle.get(); }
    int Level() const { return level; }
    int Wave() const { return wave; }
    int RunSeed() const { return runSeed; }
    bool Endless() const { return level >= App::EndlessLevel; }
    // "SECTOR 07", "BOSS 10", or "WAVE 03" in endless mode.
    std::string Label() const;

    void Begin(int level);
    void NextWave();
    void Revive();
    void BankLoss();
    void Pause();
    // Play goes on after a 3-2-1 count (the pause dialog's close calls it); the game stays paused
    // until the count ends. A pause during the count stops it.
    void CountIn();
    static constexpr float CountBeat = 0.7f;  // unscaled seconds per number
    bool UseItem(int slot);
    bool TryOverdrive();

    // Call-outs and banners over the HUD, all on unscaled time.
    lumo::Label* Popup(std::string_view text, Color color, float size, Vec2 canvasPos, float hold);
    void RecyclePopup(lumo::Label* label);
    void Banner(const std::string& title, const std::string& sub, Color color);
    void Intro();
    void OnFx(const Fx& f);
    // A short pulse for what the player feels (taking damage, a gate, a boss core falling), in
    // milliseconds; 0 for the rest. Played when the vibration option is on.
    static int VibrationFor(FxType type);

    // A screen that was never begun holding a run for the dialogs to read (their tests).
    void ShowRunForTests(int runLevel, int runWave, std::unique_ptr<Battle> b) {
        level = runLevel;
        wave = runWave;
        battle = std::move(b);
    }

    // Ends the run's recording and keeps it (ReplayStore) once; later calls give the same bytes.
    // The screen does it when it goes; a dialog that shows the replay does it first.
    const std::string& KeepReplay();
    // The run's recorder (finished once kept); tests read it.
    const ReplayWriter* Recorder() const { return recorder.get(); }

    // The HUD from the battle as this frame's step left it; the root calls it after the step.
    void ShowHud();
    const FirstRunGuide& Guide() const { return guide; }

    // The run's flow on the state of the last step: the music's pitch, the delay after the end
    // and the dialog it leads to.
    void Update() override;
    void OnDestroy() override;

private:
    void Finish();
    float H() const;

    std::unique_ptr<Battle> battle;
    int level = 1;
    int wave = 1;
    int runSeed = 0;
    std::unique_ptr<Perks> perks;  // endless only
    bool ended = false;
    bool reviveUsed = false;
    float endDelay = 0;
    int gatePopups = 0;
    int eggMaxed = 0;
    lumo::Label* comboWord = nullptr;
    // Call-outs on screen and the place each took: a new one that would cover one of them takes
    // the next free place instead.
    struct Slot {
        lumo::Label* label = nullptr;
        Vec2 centre;
        Vec2 half;
    };
    std::vector<Slot> slots;
    Vec2 FreeSlot(Vec2 at, Vec2 half) const;
    lumo::Label* Callout(std::string_view text, Color color, float size, Vec2 canvasPos, float hold, bool slotted);
    void StopCountIn();
    lumo::Label* countdown = nullptr;
    // "OVERDRIVE READY" while it shows: it goes when the overdrive fires.
    lumo::Label* readyWord = nullptr;
    // Call-outs that have faded, kept for the next ones so that play creates no widgets.
    std::vector<lumo::Label*> freePopups;
    size_t popupCount = 0;

    void Record(ReplayEvent e, int value = 0);

    std::unique_ptr<ReplayWriter> recorder;
    std::string keptReplay;

    Hud hud;
    AimControl aimControl;
    FirstRunGuide guide;
    BattleView* stage = nullptr;
    RectTransform* root = nullptr;
};

}  // namespace lumo
