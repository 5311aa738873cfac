#pragma once
#include <string>

#include "BattleRunner.h"

namespace lumo {

// The JSON summary `play` prints: the battle's end state, the effect counts and the state hash.
std::string SummaryJson(const Battle& b, const RunOutcome& run);

// `lumo-sim play N [options]`: one campaign level, JSON summary with a state hash.
int RunPlayCommand(int argc, char** argv);
// `lumo-sim demo [N]`: a readable play-by-play of a level played by the auto-aim.
int RunDemoCommand(int argc, char** argv);
// `lumo-sim campaign [options] [--from A --to B] [--json]`: the designers' balance report.
int RunCampaignCommand(int argc, char** argv);
// `lumo-sim endless SEED --waves W [options] [--chip first|random]`: an endless run.
int RunEndlessCommand(int argc, char** argv);
// `lumo-sim endless-level WAVE SEED --json|--ascii`: one generated endless wave.
int RunEndlessLevelCommand(int argc, char** argv);

}  // namespace lumo
