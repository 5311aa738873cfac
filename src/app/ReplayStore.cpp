/*
 * Stores run recordings as separate files: a ring of recent slots and one best per level, with a
 * small text index beside them. Keep reads the index, writes the recent file, then perhaps the
 * best, and rewrites the index last. Best opens its file directly, while HasBest and Latest
 * consult the index first. Nothing is cached between calls, so the files are the only state.
 */
#include "app/ReplayStore.h"

#include <array>
#include <cstdio>
#include <sstream>

#include "battle/Balance.h"
#include "shared/Log.h"
#include "shared/Storage.h"

namespace lumo::ReplayStore {

namespace {

// The endless entry sits one past the campaign levels and so shares their range checks and array.
constexpr int LastLevel = Balance::Levels + 1;
constexpr const char* IndexFile = "replays.txt";

struct Record {
    bool kept = false;
    int stars = 0;
    int wave = 0;
    int64_t score = 0;
};

// What replays.txt says: "next N" and one "best LEVEL STARS WAVE SCORE" line a kept best. A line it
// cannot read is skipped, so a damaged index costs at most the bests it no longer names.
struct Index {
    int next = 0;
    // Indexed by the level itself, so slot 0 stays unused.
    std::array<Record, LastLevel + 1> best{};
};

std::string Name(const char* kind, int n, int digits) {
    char name[40];
    std::snprintf(name, sizeof name, "replay-%s-%0*d.lvr", kind, digits, n);
    return Storage::PathIn(name);
}

Index ReadIndex() {
    Index index;
    const auto text = Storage::ReadAll(Storage::PathIn(IndexFile));
    if (!text) return index;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        int next = 0, level = 0, stars = 0, wave = 0;
        long long score = 0;
        if (std::sscanf(line.c_str(), "next %d", &next) == 1 && next >= 0) {
            // The remainder keeps the slot inside the ring whatever the file says: "next 23"
            // becomes slot 3 of 20.
            index.next = next % RecentCount;
        } else if (std::sscanf(line.c_str(), "best %d %d %d %lld", &level, &stars, &wave, &score) == 4 && level >= 1 &&
                   level <= LastLevel) {
            index.best[static_cast<size_t>(level)] = {true, stars, wave, score};
        }
    }
    return index;
}

bool Write(const std::string& path, const std::string& bytes) {
    std::string error;
    if (Storage::Replace(path, path + ".tmp", bytes, &error)) return true;
    Log::Warning("[Replay] not kept: " + error);
    return false;
}

// An exact tie keeps the old best. With none kept yet, any endless run qualifies, but a campaign
// run must be won.
bool Beats(const Run& run, const Record& old) {
    if (!old.kept) return run.level == LastLevel || run.won;
    if (run.level == LastLevel) return run.wave > old.wave || (run.wave == old.wave && run.score > old.score);
    return run.won && (run.stars > old.stars || (run.stars == old.stars && run.score > old.score));
}

}  // namespace

std::string Keep(const std::string& bytes, const Run& run) {
    if (bytes.size() > MaxFileBytes) {
        Log::Warning("[Replay] a run of " + std::to_string(bytes.size()) + " bytes is over the 1 MiB cap: not kept");
        return {};
    }
    if (run.level < 1 || run.level > LastLevel) return {};
    Index index = ReadIndex();
    const std::string recent = Name("recent", index.next, 2);
    // The slot advances only after this write succeeds, so a failure leaves the ring where it was.
    if (!Write(recent, bytes)) return {};
    index.next = (index.next + 1) % RecentCount;
    Record& best = index.best[static_cast<size_t>(run.level)];
    // The record changes only once the best file is written; if that write fails, the index goes
    // on describing the old best.
    if (Beats(run, best) && Write(Name("best", run.level, 3), bytes)) best = {true, run.stars, run.wave, run.score};

    std::string text = "next " + std::to_string(index.next) + "\n";
    for (int level = 1; level <= LastLevel; level++) {
        const Record& b = index.best[static_cast<size_t>(level)];
        if (!b.kept) continue;
        text += "best " + std::to_string(level) + " " + std::to_string(b.stars) + " " + std::to_string(b.wave) + " " +
                std::to_string(b.score) + "\n";
    }
    // The result is not checked: the recent file is already in place, so its path is returned
    // either way.
    Write(Storage::PathIn(IndexFile), text);
    return recent;
}

std::optional<std::string> Best(int level) {
    if (level < 1 || level > LastLevel) return std::nullopt;
    return Storage::ReadAll(Name("best", level, 3));
}

bool HasBest(int level) { return level >= 1 && level <= LastLevel && ReadIndex().best[static_cast<size_t>(level)].kept; }

std::optional<std::string> Latest() {
    const Index index = ReadIndex();
    // The newest run is one slot behind next. Adding RecentCount first avoids a negative
    // remainder: with next at 0, 19 % 20 gives slot 19.
    return Storage::ReadAll(Name("recent", (index.next + RecentCount - 1) % RecentCount, 2));
}

}  // namespace lumo::ReplayStore
