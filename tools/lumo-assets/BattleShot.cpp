/*
 * Plays a battle without a window and saves its last frame as a PNG. Options pass through two
 * parsers: ParseRunOptions takes those shared with the simulator and returns the other words,
 * which the loop in BattleShot then reads. The result fills a DevBattleOptions whose beforeStep
 * callback applies aim, overdrive and timed items while the frames run. Counters are read after
 * the last frame, then the PNG, the optional simulated picture and a summary are written. The exit
 * status is 1 when a picture cannot be written, 2 for bad options and 3 without a graphics
 * context.
 */
#include "BattleShot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "BattleRunner.h"
#include "driver/BattleDevMode.h"
#include "battle/Battle.h"
#include "engine/core/EngineRandom.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "shared/MathUtil.h"
#include "engine/gfx/PngWriter.h"
#include "view/VisionSim.h"
#include "view/battle/BattleView.h"

namespace lumo {

namespace {

constexpr const char* Usage =
    "usage: lumo-assets shot OUT.png --battle LEVEL --seconds S [--seed S] [--autopilot | --aim RAD]\n"
    "           [--loadout DMG,FIRE,SHIELD,CHARGE] [--grant GATE,...] [--use ITEM@S,...] [--overdrive auto]\n"
    "           [--size WxH] [--stats] [--vision standard|deuteranopia|protanopia|tritanopia [--simulated OUT2.png]]\n"
    "  LEVEL 1..100 (101 = an endless wave seeded by --seed); S simulated seconds stepped at 1/60 s;\n"
    "  --grant and --loadout read as in lumo-sim (a repeated gate stacks its level); items emp,\n"
    "  freeze, orbital. --vision plays with that colour vision option; --simulated also writes the\n"
    "  frame as that eye sees it. --stats prints one JSON line: draw calls (all, world layer), the batches'\n"
    "  quads, live particles, and the median time of one drawn frame step in ms (the last 60).\n";

int Fail(const std::string& why) {
    std::cerr << why << "\n" << Usage;
    return 2;
}

// The whole text must be a number within lo..hi: "12x" stops at the x and is refused, as is empty
// text. On failure out keeps its old value.
bool ParseInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int BattleShot(const char* out, int argc, char** argv, int first) {
    RunOptions run;
    std::vector<std::string> rest;
    // Words the shared parser does not know land in rest in order, names and values alike:
    // "--battle 12 --seconds 3" leaves "--battle" and "12".
    if (std::string err = ParseRunOptions(argc, argv, first, run, &rest); !err.empty()) return Fail(err);
    int level = 0, seed = 1, w = 540, h = 1170;
    bool stats = false, haveSeconds = false;
    ColourVision vision = ColourVision::Standard;
    std::string simulated;
    // run.seconds has a default, so its value cannot show whether the option was given; the raw
    // arguments are searched instead.
    for (int i = first; i < argc; i++) haveSeconds |= std::string(argv[i]) == "--seconds";
    for (size_t i = 0; i < rest.size(); i++) {
        const std::string& a = rest[i];
        // Apart from --battle, an option that lacks its value falls through to the unknown-option
        // message.
        const bool hasValue = i + 1 < rest.size();
        if (a == "--battle") {
            if (!hasValue || !ParseInt(rest[++i].c_str(), 1, 101, level)) return Fail("--battle takes a level 1..101");
        } else if (a == "--seed" && hasValue) {
            if (!ParseInt(rest[++i].c_str(), -2147483647, 2147483647, seed)) return Fail("--seed takes an integer");
        } else if (a == "--size" && hasValue) {
            if (std::sscanf(rest[++i].c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192)
                return Fail("--size takes WxH, 16..8192 on each side");
        } else if (a == "--vision" && hasValue) {
            const std::string name = rest[++i];
            const char* const names[] = {"standard", "deuteranopia", "protanopia", "tritanopia"};
            const auto at = std::find(std::begin(names), std::end(names), name);
            if (at == std::end(names)) return Fail("--vision takes standard, deuteranopia, protanopia or tritanopia");
            // The position in names becomes the enum value, so names must stay in the order of
            // ColourVision.
            vision = static_cast<ColourVision>(at - std::begin(names));
        } else if (a == "--simulated" && hasValue) {
            simulated = rest[++i];
        } else if (a == "--stats") {
            stats = true;
        } else {
            return Fail("unknown option '" + a + "'");
        }
    }
    // ParseInt accepts levels from 1 up, so 0 can only mean that --battle was not given.
    if (level == 0) return Fail("--battle needs a level");
    if (!haveSeconds) return Fail("--seconds is needed");
    if (run.seconds > 3600) return Fail("--seconds is at most 3600");
    // The shared parser accepts these three, but the loop below does not act on them, so they are
    // refused rather than ignored. The default dt passes the comparison.
    if (run.check || run.revive || std::abs(run.dt - 1 / 60.0f) > 1e-9f)
        return Fail("--check, --revive and --dt belong to lumo-sim; a shot steps at 1/60 s");

    auto ctx = OffscreenContext::Create(w, h);
    if (!ctx) {
        std::cerr << "no offscreen GLES 3 context here (EGL surfaceless Mesa)\n";
        return 3;
    }
    // The turret's sparks draw from the engine's global random source.
    EngineRandom::Seed(seed);

    DevBattleOptions o;
    o.level = level;
    o.seed = seed;
    o.autopilot = run.autopilot;
    o.interactive = false;
    o.loadout = run.loadout;
    o.grants = run.grants;
    std::vector<bool> used(run.uses.size(), false);
    BattleDevMode* dev = nullptr;
    // Captures locals by reference: it must not run after this function returns, and without
    // autopilot not before dev is assigned below.
    o.beforeStep = [&](Battle& b) {
        if (b.state != BattleState::Playing) return;
        if (!run.autopilot) {
            const float a = Clamp(run.aim, -1.25f, 1.25f);
            // Angle 0 points along +y and a positive one leans towards +x; the target lies 40
            // units from the gun.
            dev->view->AimTarget = b.Gun() + Vec2{Sin(a), Cos(a)} * 40.0f;
        }
        if (run.overdriveAuto && b.OverdriveReady()) b.TryOverdrive();
        for (size_t k = 0; k < run.uses.size(); k++) {
            // Time moves in steps and may jump past the requested moment, hence >= with a flag per
            // entry. The flag is set whatever comes of UseItem, so an entry is tried once.
            if (!used[k] && b.time >= run.uses[k].at) {
                used[k] = true;
                UseItem(b, run.uses[k].item);
            }
        }
    };
    dev = BuildDevBattle(std::move(o));
    BattleView::UseVision(vision);
    dev->view->settings.vision = vision;

    // 2.5 s gives 150 frames; 0 s still gives one, so there is a picture to write and a time to
    // report.
    const int frames = std::max(1, static_cast<int>(std::lround(run.seconds * 60)));
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    // Every frame steps the scene, but only the last second is drawn: a frame's picture depends on
    // the scene alone (the bloom keeps nothing from frame to frame), so the shot is the same and
    // a long battle takes seconds instead of minutes.
    constexpr int DrawnFrames = 60;
    for (int i = 0; i < frames; i++) {
        // With 90 frames, drawing starts at i = 30. With fewer than 60 the limit is negative and
        // every frame is drawn.
        dev->cam->SetEnabled(i >= frames - DrawnFrames);
        const auto t0 = std::chrono::steady_clock::now();
        ctx->RunFrames(1);
        if (i >= frames - DrawnFrames)
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const Graphics::Stats st = Graphics::LastFrameStats();
    const int quads = dev->view->Quads();
    const BattleView::Stats view = dev->view->Inspect();
    const int particles = view.debris.Count() + view.sparks.Count();
    if (!ctx->WritePng(out)) return 1;
    if (!simulated.empty()) {
        std::vector<Color32> px = ctx->ReadPixels();
        for (Color32& c : px) c = VisionSim::Simulate(Color::FromBytes(c), vision).ToBytes();
        if (!WritePng(simulated, w, h, px)) return 1;
    }
    if (stats) {
        // Only the middle element has to be in place, so a full sort is not needed. With 60 times
        // this picks index 30, the upper of the two middle ones. ms holds at least the last
        // frame's time.
        std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
        std::printf("{\"drawCalls\":%d,\"worldDrawCalls\":%d,\"quads\":%d,\"particles\":%d,\"frameCpuMs\":%.3f}\n",
                    st.drawCalls, st.worldDrawCalls, quads, particles, ms[ms.size() / 2]);
    } else {
        std::cout << "wrote " << out << " (" << w << "x" << h << ", level " << level << ", " << frames << " frames)\n";
    }
    return 0;
}

}  // namespace lumo
