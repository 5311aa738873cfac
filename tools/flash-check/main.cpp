// flash-check: plays the battle's flashiest moments headless at 60 frames per second and counts
// general and red flashes in what the screen shows, with "reduce flashing" off and on. Each goal
// is checked; the exit status is 1 when one is missed.
//   off: no one-second window fails (no more than 3 flashes a second over a quarter of the screen);
//   on:  no general or red transition over a quarter of the screen at all, the largest change a
//        quarter of the screen makes stays under a transition, and no block strobes faster than 3 Hz.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "Moments.h"
#include "shared/Photometry.h"

namespace {

using lumo::FlashAnalysis;

void Usage(std::ostream& out) {
    out << "usage: flash-check [--mode off|on|both] [--moment NAME] [--size WxH] [--frames DIR [--every N]] [--list]\n"
           "  Plays each moment (all by default) and prints, per moment and mode: failing one-second\n"
           "  windows, the most general and red flashes in one second, the largest luminance change a\n"
           "  quarter of the screen reaches, the largest share of the screen in one transition (general,\n"
           "  red), and the fastest strobe of any of the 3x6 blocks. --frames writes every\n  6th frame (every Nth) as PNG.\n";
}

// Each capture runs in a child process of its own: the game's scene and host start once per
// process, and a fresh one per moment keeps the moments independent of each other.
std::optional<FlashAnalysis::Result> CaptureApart(const lumo::Moment& m, const lumo::CaptureOptions& o) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        close(fds[0]);
        const auto r = lumo::Capture(m, o);
        int status = 3;
        if (r && write(fds[1], &*r, sizeof *r) == static_cast<ssize_t>(sizeof *r)) status = 0;
        _exit(status);
    }
    close(fds[1]);
    FlashAnalysis::Result r;
    const ssize_t got = read(fds[0], &r, sizeof r);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof r) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return r;
}

// What the goal of a mode allows; empty when it is met.
std::string Missed(const FlashAnalysis::Result& r, bool reduce) {
    if (r.failingWindows > 0) return "failing windows";
    if (!reduce) return {};
    if (r.generalPerSecond > 0 || r.redPerSecond > 0) return "a full-screen flash";
    if (r.largestChange >= lumo::Photometry::FlashChange) return "a quarter of the screen changes by a transition";
    if (r.largestChangeArea > FlashAnalysis::ScreenShare || r.largestRedArea > FlashAnalysis::ScreenShare)
        return "a transition over a quarter of the screen";
    if (r.strobeHz > FlashAnalysis::MaxFlashesPerSecond) return "a strobe faster than 3 Hz";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = "both", only, framesDir;
    lumo::CaptureOptions o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            Usage(std::cout);
            return 0;
        } else if (a == "--list") {
            for (const lumo::Moment& m : lumo::Moments()) std::cout << m.name << "\n";
            return 0;
        } else if (a == "--mode" && value) {
            mode = argv[++i];
            if (mode != "off" && mode != "on" && mode != "both") {
                Usage(std::cerr);
                return 2;
            }
        } else if (a == "--moment" && value) {
            only = argv[++i];
        } else if (a == "--frames" && value) {
            framesDir = argv[++i];
        } else if (a == "--every" && value) {
            o.framesEvery = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--size" && value) {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width < 64 || o.height < 64) {
                Usage(std::cerr);
                return 2;
            }
        } else {
            std::cerr << "flash-check: unknown option '" << a << "'\n";
            Usage(std::cerr);
            return 2;
        }
    }
    o.framesDir = framesDir;
    std::printf("%-11s %-4s %7s %8s %6s %8s %8s %8s %9s  %s\n", "moment", "mode", "failing", "general", "red",
                "change", "area", "redArea", "strobeHz", "goal");
    bool allMet = true, any = false;
    for (const lumo::Moment& m : lumo::Moments()) {
        if (!only.empty() && m.name != only) continue;
        any = true;
        for (const bool reduce : {false, true}) {
            if ((reduce && mode == "off") || (!reduce && mode == "on")) continue;
            o.reduceFlashing = reduce;
            const auto r = CaptureApart(m, o);
            if (!r) return 3;
            const std::string missed = Missed(*r, reduce);
            allMet &= missed.empty();
            std::printf("%-11s %-4s %7d %7d/s %4d/s %8.3f %7.0f%% %7.0f%% %9.1f  %s\n", m.name.c_str(),
                        reduce ? "on" : "off", r->failingWindows, r->generalPerSecond, r->redPerSecond, r->largestChange,
                        100 * r->largestChangeArea, 100 * r->largestRedArea, r->strobeHz,
                        missed.empty() ? "met" : ("MISSED: " + missed).c_str());
            std::fflush(stdout);
        }
    }
    if (!any) {
        std::cerr << "flash-check: no moment '" << only << "' (--list shows them)\n";
        return 2;
    }
    return allMet ? 0 : 1;
}
