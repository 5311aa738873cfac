// The desktop game: the SDL host running the application.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/BattleDevMode.h"
#include "app/GalleryScene.h"
#include "app/ScriptDriver.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/PngWriter.h"
#include "engine/host/sdl/SdlHost.h"

namespace {

void Usage(std::FILE* to) {
    std::fputs("usage: lumoveldrix [--level N] [--seed S] [--autopilot] [--gallery] [--frames N] [--shot OUT.png]\n"
               "  opens the game in a window (needs a display; under none, run it with xvfb-run)\n"
               "  --level N       play level N (1..100; 101 = an endless wave), level 1 by default:\n"
               "                  drag to aim, 1/2/3 EMP, freeze, orbital strike, space overdrive,\n"
               "                  R restart, N/P next/previous level, Esc quit\n"
               "  --seed S        the endless wave's seed (default 1)\n"
               "  --autopilot     let the auto-aim play\n"
               "  --gallery       the look-at-everything gallery instead of a battle\n"
               "  --frames N      quit after N frames\n"
               "  --shot OUT.png  save the last frame as a PNG (after 120 frames unless --frames says)\n"
               "  --headless      no window: run the UI kit sheet offscreen at 1/60 s per frame and\n"
               "                  execute the script's commands (FILE '-' reads standard input);\n"
               "                  --size sets the frame (default 1080x2340); exits 1 when a command fails\n"
               "  --help          this text\n",
               to);
}

}  // namespace

int main(int argc, char** argv) {
    lumo::SdlHost::Config config;
    config.title = "LUMO VELDRIX";
    config.width = 540;
    config.height = 1170;
    config.targetFrameRate = 60;
    config.vsync = false;
    std::string shot;
    bool gallery = false;
    bool headless = false;
    int headlessW = 1080, headlessH = 2340;
    std::string script;
    lumo::DevBattleOptions battle;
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
        if ((arg == "--frames" || arg == "--shot" || arg == "--level" || arg == "--seed" || arg == "--size" ||
             arg == "--script") &&
            i + 1 >= argc) {
            std::fprintf(stderr, "lumoveldrix: %s needs a value\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
        if (arg == "--frames") {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || n < 1 || n > 100000000) {
                std::fprintf(stderr, "lumoveldrix: --frames wants a count from 1 to 100000000, not '%s'\n", argv[i]);
                return 2;
            }
            config.maxFrames = static_cast<int>(n);
        } else if (arg == "--shot") {
            shot = argv[++i];
        } else if (arg == "--level") {
            if (!intValue(i, "--level", 1, 101, battle.level)) return 2;
        } else if (arg == "--seed") {
            if (!intValue(i, "--seed", -2147483647, 2147483647, battle.seed)) return 2;
        } else if (arg == "--autopilot") {
            battle.autopilot = true;
        } else if (arg == "--gallery") {
            gallery = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--script") {
            script = argv[++i];
        } else if (arg == "--size") {
            const std::string v = argv[++i];
            char x = 0, tail = 0;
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
    if (headless) {
        if (script.empty()) {
            std::fputs("lumoveldrix: --headless needs --script FILE\n", stderr);
            return 2;
        }
        return lumo::RunHeadless(headlessW, headlessH, script);
    }
    if (!shot.empty()) {
        if (config.maxFrames <= 0) config.maxFrames = 120;
        config.onFrameRendered = [&](int frame) {
            if (frame == config.maxFrames)
                lumo::WritePng(shot, lumo::Graphics::NativeWidth(), lumo::Graphics::NativeHeight(),
                               lumo::Graphics::ReadScreenPixels());
        };
    }
    return lumo::SdlHost::Run(config, [&] {
        if (gallery) {
            lumo::Gallery::Build();
        } else {
            lumo::BuildDevBattle(battle);
        }
    });
}
