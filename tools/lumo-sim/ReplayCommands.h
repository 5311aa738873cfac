#pragma once
#include <string>

#include "BattleRunner.h"
#include "battle/Replay.h"

namespace lumo {

// What playing a replay back found.
struct ReplayCheck {
    std::string error;  // the journal could not be followed
    RunOutcome run;     // steps, effect counts, a broken invariant under check
    int64_t hashes = 0;
    int64_t mismatches = 0;
    int64_t firstMismatchStep = 0;
    float firstMismatchTime = 0;
    int wave = 1;
    std::string summary;  // the final battle as `play` prints it
    bool Matched() const { return error.empty() && run.error.empty() && mismatches == 0; }
};

// Plays r headless to its end; with invariants, checks the battle after every step.
ReplayCheck CheckReplay(const Replay& r, bool invariants);

// `lumo-sim replay FILE [--check] [--json]`: exit 0 when every recorded hash matches, 1 when one
// differs or the journal cannot be followed, 3 for a file that is not a readable replay.
int RunReplayCommand(int argc, char** argv);

}  // namespace lumo
