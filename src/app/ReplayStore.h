#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace lumo {

// The recorded runs the game keeps in its data folder: the last 20 runs, written in turn to
// replay-recent-00.lvr .. -19.lvr, and the best run of each level (1..101, the endless run's best
// as 101) in replay-best-NNN.lvr; replays.txt says which slot is next and what each best scored.
// Every file is written crash-safe (a complete new file renamed over the old), so a crash leaves
// the previous replay or the new one, never half of one. Replays never touch the save.
//
// Disk cap: a replay larger than MaxFileBytes (about 50 minutes of play) is not kept, so the folder
// holds at most 20 + 101 files of at most 1 MiB; at about 20 KB a minute of play, 20 three-minute
// runs and a best of every level come to about 7.5 MB. Failures are logged and never thrown.
namespace ReplayStore {

inline constexpr int RecentCount = 20;
inline constexpr size_t MaxFileBytes = 1u << 20;

struct Run {
    int level = 1;        // 1..100, or the endless entry
    bool won = false;
    int stars = 0;        // a campaign win's
    int wave = 1;         // endless: the wave reached
    int64_t score = 0;
};

// Keeps the replay as the newest recent run and, when it beats the level's best (campaign: a win
// with more stars, or as many and a higher score; endless: a later wave, or the same and a higher
// score), as that best too. Returns the recent file's path, empty when nothing was kept.
std::string Keep(const std::string& bytes, const Run& run);
// The best run of a level, if one is kept.
std::optional<std::string> Best(int level);
bool HasBest(int level);
// The newest recent run.
std::optional<std::string> Latest();

}  // namespace ReplayStore
}  // namespace lumo
