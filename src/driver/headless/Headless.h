#pragma once
#include <functional>
#include <string>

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
    // Runs while the game shuts down for `restart` and at the end (App::Shutdown's afterBridge:
    // the host's threads are joined there).
    std::function<void()> afterShutdown;
};
int RunHeadless(const HeadlessOptions& options);

}  // namespace lumo
