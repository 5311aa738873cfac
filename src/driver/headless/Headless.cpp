/*
 * Runs a script against the game or the widget sheet with no window and turns the result into an
 * exit code. The script file, the GL context and the save folder are settled first, each returning
 * 2 on failure, so nothing is launched when one is missing. A single ScriptDriver then plays the
 * script on the launched scene.
 */
#include "driver/headless/Headless.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <utility>

#include "app/App.h"
#include "driver/UiSheetScene.h"
#include "driver/headless/ScriptDriver.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "shared/Log.h"
#include "shared/Storage.h"

#include <unistd.h>

namespace lumo {

int RunHeadless(const HeadlessOptions& options) {
    const std::string& scriptPath = options.scriptPath;
    std::ifstream file;
    std::istream* in = &std::cin;
    if (scriptPath != "-") {
        file.open(scriptPath);
        if (!file) {
            std::cerr << "lumoveldrix: cannot read the script " << scriptPath << '\n';
            return 2;
        }
        in = &file;
    }
    auto ctx = OffscreenContext::Create(options.width, options.height);
    if (!ctx) {
        std::cerr << "lumoveldrix: no offscreen GL context here (EGL surfaceless Mesa)\n";
        return 2;
    }
    const char* dataDir = std::getenv("LUMO_DATA_DIR");
    // An empty LUMO_DATA_DIR counts as unset. The folder is set before App::Launch so that the
    // game starts on it.
    if (!options.sheet && !(dataDir && *dataDir)) {
        std::string scratch = (std::filesystem::temp_directory_path() / "lumo-headless-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place.
        if (!::mkdtemp(scratch.data())) {
            std::cerr << "lumoveldrix: cannot make a scratch folder for the save; set LUMO_DATA_DIR\n";
            return 2;
        }
        Storage::SetDataFolder(scratch);
        Log::Info("[App] headless run: the save goes to " + scratch);
    }
    ScriptDriver driver(*ctx, std::cout);
    if (options.sheet) {
        UiSheet::Build();
    } else {
        App::Launch(options.app);
        if (options.level > 0) App::I->StartLevel(options.level);
        // A restart is the player opening the game again: boot, then home, launched as it ran.
        driver.onRestart = [&options] {
            App::Options running = App::I ? App::I->LaunchOptions() : options.app;
            App::Shutdown();
            App::Launch(std::move(running));
        };
    }
    // Lets the new scene run a frame before the first command looks at it.
    ctx->RunFrames(1);
    const bool passed = driver.Run(*in);
    if (!passed) std::cerr << driver.Error() << '\n';
    if (!options.sheet) App::Shutdown();
    return passed ? 0 : 1;
}

}  // namespace lumo
