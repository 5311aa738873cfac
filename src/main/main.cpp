// The desktop game: the SDL host running the application.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/App.h"
#include "driver/BattleDevMode.h"
#include "driver/GalleryScene.h"
#include "driver/headless/Headless.h"
#include "driver/headless/ScriptDriver.h"
#include "engine/core/EngineRandom.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/PngWriter.h"
#include "engine/host/sdl/SdlHost.h"
#include "platform/TarvoSdkBridge.h"
#include "platform/desktop/DesktopHost.h"
#include "shared/Log.h"
#include "shared/Storage.h"

namespace {

// Turns the command line into one of four runs: a scripted headless game, the gallery, the bare
// battle view or the full game in a window. Parsing fills several option holders side by side, and
// a bad option ends the program with status 2 before anything starts. The headless run branches
// off first and returns its own status; the other three share one host loop, whose start callback
// builds the chosen content. That callback also stamps the times which the per-frame callback
// reports after the first frame. Only the full game picks a preferences folder beforehand and
// shuts the app down afterwards.
void Usage(std::FILE* to) {
    std::fputs("usage: lumoveldrix [--level N] [--replay FILE] [--autoaim] [--seed S] [--window WxH] [--full-res]\n"
               "                   [--dev-battle] [--gallery]\n"
               "                   [--frames N] [--shot OUT.png] [--headless [--size WxH] [--sheet] --script FILE]\n"
               "  opens the game in a window (needs a display; under none, run it with xvfb-run)\n"
               "  --level N       straight into level N (1..100; 101 = endless mode), booked into the\n"
               "                  save like any run (LUMO_DATA_DIR=folder keeps a scratch save)\n"
               "  --replay FILE   watch a recorded run (the game keeps its runs as replay-*.lvr in its\n"
               "                  data folder); leaving it goes to the home screen\n"
               "  --autoaim       the game screen's battle aims itself\n"
               "  --seed S        seeds the general random source (endless run seed, attract level)\n"
               "  --window WxH    the first window's size (default 540x1170)\n"
               "  --full-res      draw the world at every pixel of the window (otherwise its scale\n"
               "                  follows the measured frame time; the UI always draws at every pixel)\n"
               "  --dev-battle    the bare battle view on --level, without screens or save:\n"
               "                  drag to aim, 1/2/3 EMP, freeze, orbital strike, space overdrive,\n"
               "                  R restart, N/P next/previous level, Esc quit\n"
               "  --gallery       the look-at-everything gallery instead of the game\n"
               "  --frames N      quit after N frames\n"
               "  --shot OUT.png  save the last frame as a PNG (after 120 frames unless --frames says)\n"
               "  --headless      no window: run the game offscreen at 1/60 s per frame and execute the\n"
               "                  script's commands (FILE '-' reads standard input; the commands are\n"
               "                  listed below);\n"
               "                  --sheet runs the UI kit sheet instead; --size sets the frame (default\n"
               "                  1080x2340); the save goes to LUMO_DATA_DIR, else to a scratch folder;\n"
               "                  exits 1 when a command fails\n"
               "  --help          this text\n\n",
               to);
    // The command list comes from the script driver itself; the blank line ending the text above
    // separates the two.
    std::fputs(lumo::ScriptDriver::Help(), to);
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before the options are parsed, so the start-up times logged later include that work.
    const auto processStart = std::chrono::steady_clock::now();
    lumo::SdlHost::Config config;
    config.title = "LUMO VELDRIX";
    config.width = 540;
    config.height = 1170;
    config.targetFrameRate = 60;
    config.vsync = false;
    std::string shot;
    bool gallery = false;
    bool headless = false;
    bool fullRes = false;
    bool sheet = false;
    int headlessW = 1080, headlessH = 2340;
    std::string script;
    bool devBattle = false;
    // 0 means no level was given. The option accepts 1 and up, so the later test for level > 0
    // tells the two apart.
    int level = 0;
    int seed = 0;
    // Kept apart from the number because 0 is a seed the user may ask for.
    bool seeded = false;
    lumo::DevBattleOptions battle;
    lumo::App::Options app;
    // The host's threads may still call in; they are joined before the game's services go.
    app.joinHostThreads = [] { lumo::DesktopSdk::DesktopHost::JoinRetired(); };
    // Consumes the argument after the option by advancing the caller's i, so the caller must
    // already know that one exists. Text with no digits leaves end at the start, and "12x" leaves
    // it on the x; both are refused, as is a number outside lo..hi. On failure a message is
    // printed and out keeps its old value.
    auto intValue = [&](int& i, const char* name, long lo, long hi, int& out) {
        char* end = nullptr;
        const long n = std::strtol(argv[++i], &end, 10);
        if (end == argv[i] || *end != '\0' || n < lo || n > hi) {
            std::fprintf(stderr, "lumoveldrix: %s wants a number from %ld to %ld, not '%s'\n", name, lo, hi, argv[i]);
            return false;
        }
        out = static_cast<int>(n);
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        // The branches below read argv[++i] without checking the bounds and rely on this test. A
        // new option that takes a value has to be added to this list.
        if ((arg == "--frames" || arg == "--shot" || arg == "--level" || arg == "--seed" || arg == "--size" ||
             arg == "--script" || arg == "--window" || arg == "--replay") &&
            i + 1 >= argc) {
            std::fprintf(stderr, "lumoveldrix: %s needs a value\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
        if (arg == "--frames") {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            // Text without digits parses as 0 and fails the lower bound. Counts start at 1 because
            // a maxFrames of 0 or less is treated further down as no count given.
            if (!end || *end != '\0' || n < 1 || n > 100000000) {
                std::fprintf(stderr, "lumoveldrix: --frames wants a count from 1 to 100000000, not '%s'\n", argv[i]);
                return 2;
            }
            config.maxFrames = static_cast<int>(n);
        } else if (arg == "--shot") {
            shot = argv[++i];
        } else if (arg == "--replay") {
            app.replayFile = argv[++i];
        } else if (arg == "--level") {
            if (!intValue(i, "--level", 1, 101, level)) return 2;
            // The bare battle has its own options, so the level is stored twice; without --level,
            // battle.level keeps its default.
            battle.level = level;
        } else if (arg == "--seed") {
            if (!intValue(i, "--seed", -2147483647, 2147483647, seed)) return 2;
            battle.seed = seed;
            seeded = true;
        } else if (arg == "--autoaim" || arg == "--autopilot") {
            // Set for both the bare battle and the full game, since which one runs is not settled
            // until parsing ends.
            battle.autopilot = true;
            app.autoAim = true;
        } else if (arg == "--window") {
            int w = 0, h = 0;
            char tail = 0;
            // The third conversion exists to catch leftovers: "540x1170" converts two items and
            // passes, while "540x1170p" converts three and is refused.
            if (std::sscanf(argv[++i], "%dx%d%c", &w, &h, &tail) != 2 || w < 200 || h < 360 || w > 8192 || h > 8192) {
                std::fprintf(stderr, "lumoveldrix: --window wants WIDTHxHEIGHT from 200x360 to 8192x8192, not '%s'\n",
                             argv[i]);
                return 2;
            }
            config.width = w;
            config.height = h;
        } else if (arg == "--full-res") {
            fullRes = true;
        } else if (arg == "--dev-battle") {
            devBattle = true;
        } else if (arg == "--gallery") {
            gallery = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--sheet") {
            sheet = true;
        } else if (arg == "--script") {
            script = argv[++i];
        } else if (arg == "--size") {
            const std::string v = argv[++i];
            char x = 0, tail = 0;
            // Here the separator is read as a character too, so a good value converts three items:
            // "1080x2340" passes, "1080*2340" fails on the separator and "1080x2340p" converts
            // four. The numbers land directly in the headless size, which is harmless on failure
            // because the program then exits.
            if (std::sscanf(v.c_str(), "%d%c%d%c", &headlessW, &x, &headlessH, &tail) != 3 || x != 'x' ||
                headlessW < 1 || headlessH < 1 || headlessW > 8192 || headlessH > 8192) {
                std::fprintf(stderr, "lumoveldrix: --size wants WxH (1 to 8192 each), not '%s'\n", v.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "lumoveldrix: unknown option '%s'\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    // Done before any mode starts, so whatever it builds already draws from the seeded source.
    if (seeded) lumo::EngineRandom::Seed(seed);
    // Placed ahead of the headless branch so that scripted and windowed games both have the
    // bridge.
    if (!gallery && !devBattle) lumo::DesktopSdk::DesktopHost::Register(lumo::TarvoSDK::TarvoSdkBridge::BridgeClassName);
    // Returns before the preferences folder is chosen. The window size, frame count and screenshot
    // path are not passed on, so they have no effect here; --sheet needs a script as well.
    if (headless) {
        if (script.empty()) {
            std::fputs("lumoveldrix: --headless needs --script FILE\n", stderr);
            return 2;
        }
        lumo::HeadlessOptions options;
        options.width = headlessW;
        options.height = headlessH;
        options.scriptPath = script;
        options.sheet = sheet;
        options.level = level;
        // This is a copy, so later changes for the headless run must go to options.app, not app.
        options.app = app;
        // Headless frames keep a fixed scale so captures repeat; --full-res still draws every pixel.
        if (fullRes) options.app.worldScale = lumo::App::Options::WorldScale::Full;
        return lumo::RunHeadless(options);
    }
    // Must come before the host runs, because the app is launched inside it. An empty path leaves
    // the storage folder as it was.
    if (!gallery && !devBattle) {
        const std::string prefs = lumo::SdlHost::PreferencesFolder("Lumo", "LUMO VELDRIX");
        if (!prefs.empty()) lumo::Storage::SetDataFolder(prefs);
    }
    // A screenshot needs a known last frame: --shot alone stops after 120, while --shot with
    // --frames 30 stops after 30.
    if (!shot.empty() && config.maxFrames <= 0) config.maxFrames = 120;
    // Filled by the start callback and read by the frame callback, both only for the full game.
    std::chrono::steady_clock::time_point launchAt, built;
    const auto sinceStart = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - processStart).count();
    };
    config.onFrameRendered = [&](int frame) {
        if (frame == 1 && !gallery && !devBattle) {
            const auto now = std::chrono::steady_clock::now();
            char line[160];
            std::snprintf(line, sizeof line, "[App] first frame %.0f ms after start: window and context %.0f ms, ",
                          sinceStart(now), sinceStart(launchAt));
            // With launch beginning at 300 ms, ending at 450 and the first frame done at 520, the
            // line reports 520 in total, 300 for window and context and 70 for the frame itself.
            lumo::Log::Info(line + (lumo::App::I ? lumo::App::I->StartupReport() : std::string()) + ", the first frame itself (font atlas, layout) " +
                            std::to_string(static_cast<int>(std::chrono::duration<double, std::milli>(now - built).count())) +
                            " ms");
        }
        // Only the frame that reaches the limit is saved, so a run that ends sooner writes no
        // picture.
        if (!shot.empty() && frame == config.maxFrames)
            lumo::WritePng(shot, lumo::Graphics::NativeWidth(), lumo::Graphics::NativeHeight(),
                           lumo::Graphics::ReadScreenPixels());
    };
    const int status = lumo::SdlHost::Run(config, [&] {
        // The gallery wins when both it and the bare battle are requested.
        if (gallery) {
            lumo::Gallery::Build();
        } else if (devBattle) {
            lumo::BuildDevBattle(battle);
        } else {
            launchAt = std::chrono::steady_clock::now();
            app.worldScale = fullRes ? lumo::App::Options::WorldScale::Full : lumo::App::Options::WorldScale::Adaptive;
            lumo::App::Launch(app);
            if (level > 0) lumo::App::I->StartLevel(level);
            built = std::chrono::steady_clock::now();
        }
    });
    // Runs after the host loop has returned, under the same condition that led to Launch; the
    // other two modes have no app to shut down.
    if (!gallery && !devBattle) lumo::App::Shutdown();
    return status;
}
