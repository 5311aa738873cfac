// lumo-sim: the game's simulation without a window, for designers, testers and CI.
#include <cstdio>
#include <cstring>

#include "LevelCommands.h"
#include "MathsTable.h"
#include "PlayCommands.h"
#include "ProgressCommands.h"
#include "ReplayCommands.h"

namespace {

// Adjacent literals join into one string. It is printed with fputs, not as a printf format, so the
// percent sign in it needs no doubling. The ranges and defaults are plain text here, so a change
// to a limit in the commands has to be repeated by hand.
constexpr const char* Help =
    "lumo-sim - the LUMO VELDRIX simulation, headless\n"
    "\n"
    "Levels\n"
    "  level N [--json | --ascii]          campaign level N (1..100): summary, JSON or the grid as text\n"
    "  endless-level WAVE SEED --json|--ascii   one generated endless wave\n"
    "\n"
    "Battles (options below)\n"
    "  play N [options]                     play level N, print a JSON summary with a state hash\n"
    "  demo [N] [options]                   a readable play-by-play of level N (default 1), auto-aimed\n"
    "  campaign [options] [--from A --to B] [--json]   play levels A..B, print the balance table\n"
    "  endless SEED [--waves W] [--chip first|random] [options]   an endless run with carry-over\n"
    "\n"
    "  --aim RADIANS        fixed aim (default 0, straight up; limited to +-1.25)\n"
    "  --autopilot          aim as the home screen's self-playing battle does (not with --aim)\n"
    "  --seconds S          stop after S simulated seconds, 0..86400 (default 1800)\n"
    "  --dt SECONDS         step length 0.001..0.05 (default 1/60)\n"
    "  --loadout D,F,S,C    upgrade levels 0..25: damage, fire rate, shield, charge\n"
    "  --grant GATE,...     power-ups at the start (Multi, Rapid, Lightning, Laser, Missile,\n"
    "                       Pierce, Shield, Shrapnel, Wingman, Plasma)\n"
    "  --overdrive auto     start overdrive whenever it is ready\n"
    "  --use ITEM@S,...     use emp, freeze or orbital at S simulated seconds\n"
    "  --revive             one revive on the first loss\n"
    "  --check              assert the battle's invariants after every step\n"
    "  --view-top UNITS     the field's height, 36 x the screen's height / width, 40..120\n"
    "                       (default 78, a 9:19.5 phone; a 3:4 tablet is 48)\n"
    "  --record FILE        play and endless: write the run as a replay\n"
    "\n"
    "Replays\n"
    "  replay FILE [--check] [--json]   play a recorded run headless and compare its state hashes;\n"
    "                       exit 1 names the first step where they differ, 3 an unreadable file\n"
    "  maths                the maths library's results over the battle's inputs, as bit patterns\n"
    "\n"
    "Progress\n"
    "  json                 parse standard input as JSON: 'ok <value>' or 'error <message>'\n"
    "  rewards              read the server's reward text (JSON) from standard input and print\n"
    "                       the rewards it grants, one itemId:amount line each\n"
    "\n"
    "Limits: levels 1..100; endless seeds -2147483647..2147483647 and waves 1..100000.\n"
    "A summary's stars are those a win earns (0 for a loss or a run cut short); destroyed counts\n"
    "every cell shot down, cells the boss builds mid-fight included, so it can exceed the level's\n"
    "totalCells (the share is capped at 100 %).\n"
    "\n"
    "Exit codes: 0 done, 1 failure (broken invariant, parse error, a replay that differs), 2 bad\n"
    "arguments, 3 a file that is not a readable replay.\n";

}  // namespace

// Picks the command by its name and returns that command's exit code unchanged, so the codes
// listed in the help are set by the commands themselves.
int main(int argc, char** argv) {
    // The count is tested first because argv[1] is not a usable string without arguments. Help
    // that was asked for goes to standard output with code 0; a bare call prints the same text to
    // standard error and returns 2, like other bad arguments, so a script does not take it for a
    // result.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
        std::strcmp(argv[1], "help") == 0) {
        std::fputs(Help, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const char* cmd = argv[1];
    // Drops the program name, so that a command sees its own name at index 0 and its first
    // argument at 1. For "lumo-sim play 7 --check" argc is 4, subArgc is 3 and subArgv[1] is "7".
    // The commands rely on this when they choose where option parsing starts: at 2 after a level
    // or seed, at 1 for campaign, which has neither.
    int subArgc = argc - 1;
    char** subArgv = argv + 1;
    // Names are compared whole, so the order of these tests does not matter: "endless-level" does
    // not match "endless", though it begins with it. A new command needs a line here and one in
    // the help text.
    if (std::strcmp(cmd, "level") == 0) return lumo::RunLevelCommand(subArgc, subArgv);
    if (std::strcmp(cmd, "play") == 0) return lumo::RunPlayCommand(subArgc, subArgv);
    if (std::strcmp(cmd, "demo") == 0) return lumo::RunDemoCommand(subArgc, subArgv);
    if (std::strcmp(cmd, "campaign") == 0) return lumo::RunCampaignCommand(subArgc, subArgv);
    if (std::strcmp(cmd, "endless") == 0) return lumo::RunEndlessCommand(subArgc, subArgv);
    if (std::strcmp(cmd, "endless-level") == 0) return lumo::RunEndlessLevelCommand(subArgc, subArgv);
    // This command ignores its arguments, so extra words after it are not reported as errors.
    if (std::strcmp(cmd, "maths") == 0) return lumo::RunMathsCommand(subArgc, subArgv);
    if (std::strcmp(cmd, "replay") == 0) return lumo::RunReplayCommand(subArgc, subArgv);
    if (std::strcmp(cmd, "json") == 0) return lumo::RunJsonCommand(subArgc, subArgv);
    if (std::strcmp(cmd, "rewards") == 0) return lumo::RunRewardsCommand(subArgc, subArgv);
    // Reached only when no name matched. The message goes to standard error, which keeps output
    // piped to another program empty.
    std::fprintf(stderr, "lumo-sim: unknown command '%s' (try --help)\n", cmd);
    return 2;
}
