/*
 * Plays a recorded run again and reports whether it came out the same. RunReplayCommand reads and
 * decodes the file, CheckReplay steps a ReplayPlayer through the journal and gathers counts, hash
 * comparisons and a summary, and the command prints these and derives the exit code. Standard
 * output gets the result and standard error the reason for a failure, so the JSON form stays
 * parseable even when the replay differs.
 */
#include "ReplayCommands.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "JsonText.h"
#include "PlayCommands.h"
#include "battle/BattleCheck.h"
#include "battle/ReplayPlayer.h"
#include "shared/Storage.h"

namespace lumo {

namespace {

constexpr const char* Usage = "lumo-sim replay FILE [--check] [--json]";
// Kept apart from 1, so a script can tell a file that could not be read from a replay that was
// played and differed.
constexpr int Unreadable = 3;

// Uses the same sixteen-digit form as the hash in SummaryJson, so the two can be compared as text.
std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

}  // namespace

ReplayCheck CheckReplay(const Replay& r, bool invariants) {
    ReplayCheck out;
    ReplayPlayer player(r);
    const auto count = [&](const Fx& f) {
        const int t = static_cast<int>(f.type);
        // The type indexes a fixed array, so a value outside it is not counted.
        if (t >= 0 && t < FxTypeCount) out.run.fxCounts[t]++;
    };
    // Next plays one step and returns false when there is no more to play; Error then tells
    // whether the journal could not be followed.
    while (player.Next(count)) {
        out.run.steps++;
        if (!invariants) continue;
        if (std::string err = CheckInvariants(player.B()); !err.empty()) {
            out.run.error = "step " + std::to_string(player.StepsPlayed()) + " (t=" + std::to_string(player.B().time) +
                            "): " + err;
            // Stops at the first broken step, so the hash counts below cover only the part played
            // until then.
            break;
        }
    }
    out.error = player.Error();
    out.hashes = player.HashesChecked();
    out.mismatches = player.Mismatches();
    out.firstMismatchStep = player.FirstMismatchStep();
    out.firstMismatchTime = player.FirstMismatchTime();
    out.wave = player.Wave();
    // Built last, because it needs the final battle as well as the finished effect counts and any
    // invariant error.
    out.summary = SummaryJson(player.B(), out.run);
    return out;
}

int RunReplayCommand(int argc, char** argv) {
    std::string path;
    bool invariants = false, json = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--check") == 0) {
            invariants = true;
        } else if (std::strcmp(argv[i], "--json") == 0) {
            // The first argument without a leading dash is the file; a second one falls through to
            // the error below.
            json = true;
        } else if (path.empty() && argv[i][0] != '-') {
            path = argv[i];
        } else {
            std::fprintf(stderr, "lumo-sim: unknown option '%s'\nusage: %s\n", argv[i], Usage);
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "lumo-sim: replay needs a file\nusage: %s\n", Usage);
        return 2;
    }
    std::string readError;
    const auto bytes = Storage::ReadAll(path, &readError);
    if (!bytes) {
        std::fprintf(stderr, "lumo-sim: %s: cannot read: %s\n", path.c_str(), readError.c_str());
        return Unreadable;
    }
    const ReplayRead read = Replay::Read(*bytes);
    if (!read.replay) {
        std::fprintf(stderr, "lumo-sim: %s: %s\n", path.c_str(), read.error.c_str());
        return Unreadable;
    }
    // A reference into read, which therefore has to stay alive until the command returns.
    const Replay& r = *read.replay;
    const ReplayCheck c = CheckReplay(r, invariants);

    if (json) {
        // The final battle's summary as `play` prints it, with what the replay adds.
        std::string out = c.summary.substr(0, c.summary.size() - 1);
        // The summary's closing brace was cut off above, so this field joins the same object; the
        // two braces at the end close the replay part and then the whole. The wave is the one
        // playback reached, not the one in the header.
        out += ",\"replay\":{\"version\":";
        AppendJsonString(out, r.header.gameVersion);
        out += ",\"level\":" + std::to_string(r.header.level) + ",\"wave\":" + std::to_string(c.wave) +
               ",\"steps\":" + std::to_string(c.run.steps) + ",\"hashes\":" + std::to_string(c.hashes) +
               ",\"mismatches\":" + std::to_string(c.mismatches) + ",\"firstMismatchStep\":" +
               std::to_string(c.firstMismatchStep) + ",\"recordedHash\":\"" + Hex(r.finalHash) +
               "\",\"matched\":" + (c.Matched() ? "true" : "false");
        if (!c.error.empty()) {
            out += ",\"error\":";
            AppendJsonString(out, c.error);
        }
        out += "}}";
        std::printf("%s\n", out.c_str());
    } else {
        const char* what = r.header.Endless() ? "endless run" : "level";
        // An endless run is identified by its seed, a campaign run by its level.
        const int n = r.header.Endless() ? r.header.runSeed : r.header.level;
        std::printf("%s %d, recorded by version %s: %" PRId64 " steps, %.1f s, %" PRId64 " hashes\n", what, n,
                    r.header.gameVersion.c_str(), static_cast<int64_t>(c.run.steps), r.seconds, c.hashes);
        std::printf("%s\n", c.summary.c_str());
    }
    // The three tests below mirror Matched(), so the exit code is 0 exactly when the JSON says
    // matched is true. The journal error comes first: if playback could not go on, the other
    // findings cover only part of the run.
    if (!c.error.empty()) {
        std::fprintf(stderr, "lumo-sim: %s: the battle cannot follow the journal: %s\n", path.c_str(), c.error.c_str());
        return 1;
    }
    if (!c.run.error.empty()) {
        std::fprintf(stderr, "lumo-sim: %s: invariant broken at %s\n", path.c_str(), c.run.error.c_str());
        return 1;
    }
    if (c.mismatches > 0) {
        std::fprintf(stderr, "lumo-sim: %s: %" PRId64 " of %" PRId64 " hashes differ; the first after step %" PRId64
                             " (t=%.3f s)\n",
                     path.c_str(), c.mismatches, c.hashes, c.firstMismatchStep, c.firstMismatchTime);
        return 1;
    }
    // Not printed under --json, where standard output must hold a single object.
    if (!json) std::printf("every hash matched (%" PRId64 ")\n", c.hashes);
    return 0;
}

}  // namespace lumo
