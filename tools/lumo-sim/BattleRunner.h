#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/ReplayWriter.h"

namespace lumo {

enum class SimItem { Emp, Freeze, Orbital };

void UseItem(Battle& b, SimItem item);

struct ItemUse {
    SimItem item = SimItem::Emp;
    float at = 0;  // simulated seconds
};

// The longest run and the shortest step the simulator accepts: a simulated day in steps of a
// millisecond at most, so the step count always fits.
inline constexpr float MaxSeconds = 86400;
inline constexpr float MinDt = 0.001f;
inline constexpr float MinViewTop = 40, MaxViewTop = 120;

// How the headless simulator drives a battle: the same aim rules as the battle view.
struct RunOptions {
    float aim = 0;
    bool autopilot = false;
    float seconds = 1800;
    float dt = 1 / 60.0f;
    Loadout loadout;
    std::vector<GateType> grants;
    bool overdriveAuto = false;
    std::vector<ItemUse> uses;
    bool revive = false;
    bool check = false;
    std::string recordPath;  // --record: where play and endless write the run's replay
    float viewTop = 78;      // the field's top, 36 x the screen's height / width
};

struct RunOutcome {
    std::string error;  // a broken invariant under --check, naming the step
    int steps = 0;
    bool revived = false;
    std::array<int, FxTypeCount> fxCounts{};
};

using FxListener = std::function<void(const Battle&, const Fx&)>;

// Steps the battle until it ends (a loss with a revive left plays on) or the time runs out. With a
// recorder, every step and every action (grants, items, overdrive, the revive) goes to it.
RunOutcome RunBattle(Battle& b, const RunOptions& o, const FxListener& onFx = {}, ReplayWriter* recorder = nullptr);

// Parses the options shared by play, campaign and endless from argv[first..]; returns an error
// message for a bad or unknown option. Unknown options are left for the caller when `rest` is set.
std::string ParseRunOptions(int argc, char** argv, int first, RunOptions& o, std::vector<std::string>* rest = nullptr);

const char* StateName(BattleState s);

// The stars a run earns: the level's rating of the destroyed share, and only for a win.
int EarnedStars(const Battle& b);

}  // namespace lumo
