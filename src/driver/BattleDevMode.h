#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "battle/Loadout.h"
#include "battle/Perks.h"
#include "engine/core/Component.h"
#include "levels/GateType.h"

namespace lumo {

class Battle;
class BattleView;
class Camera;

// The developer's way into a battle, until the screens exist and afterwards behind a flag:
// plays one level (101 = an endless wave of the given seed) in the battle view. In a window,
// dragging sets the aim, 1/2/3 use EMP, freeze and orbital strike, space fires the overdrive,
// R restarts, N/P go to the next/previous level, Escape quits.
struct DevBattleOptions {
    int level = 1;
    int seed = 1;
    bool autopilot = false;
    bool interactive = true;         // read keys and the pointer
    Loadout loadout;
    std::vector<GateType> grants;    // applied at every start; a repeated gate stacks its level
    // Runs every frame before the view steps the battle (scripted item use in captures).
    std::function<void(Battle&)> beforeStep;
};

class BattleDevMode : public Component {
public:
    DevBattleOptions options;
    Camera* cam = nullptr;
    BattleView* view = nullptr;
    std::unique_ptr<Battle> battle;

    // Builds and starts options.level; an out-of-range level is clamped to 1..101.
    void Start();
    void Update() override;
    void OnDestroy() override;

private:
    void FitCamera();
    void HandleInput();
    Perks perks;
    int lastW = 0, lastH = 0;
};

// The whole scene under a persistent root "[App]": camera with the screen feel and the stage
// camera set-up, audio, the battle view and the dev mode; returns the dev mode, battle started.
BattleDevMode* BuildDevBattle(DevBattleOptions options);

}  // namespace lumo
