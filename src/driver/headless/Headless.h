#pragma once
#include <string>

#include "app/App.h"

namespace lumo {

// `lumoveldrix --headless [--size WxH] [--sheet] [--level N] --script FILE` (FILE "-" reads
// standard input): runs the script on the game (straight into level N when it is given; `restart`
// opens the game as a player would, on the boot screen) or, with sheet, on the UI kit sheet;
// returns the process exit code (0 passed, 1 a command failed, 2 bad usage or no offscreen GL).
// The save goes to LUMO_DATA_DIR, else to a new scratch folder, never to the player's own.
struct HeadlessOptions {
    int width = 1080;
    int height = 2340;
    std::string scriptPath;
    bool sheet = false;
    int level = 0;
    // How the game launches (a `restart` relaunches with the options running then).
    App::Options app;
};
int RunHeadless(const HeadlessOptions& options);

}  // namespace lumo
