/*
 * Turns command lines into headless battles and prints how they went. The battle commands check
 * their arguments, let ParseRunOptions fill a RunOptions, build a Battle from a generated level,
 * hand it to RunBattle, and then read the result from the battle's own fields and the returned
 * RunOutcome. When recording is asked for, a ReplayWriter follows the run and must be finished
 * with the last battle before its bytes are written. Bad arguments return 2, a broken invariant or
 * an unwritable replay returns 1, and losing a battle still returns 0.
 */
#include "PlayCommands.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "BattleRunner.h"
#include "JsonText.h"
#include "LevelCommands.h"
#include "battle/Balance.h"
#include "battle/Battle.h"
#include "battle/EndlessChips.h"
#include "levels/Endless.h"
#include "levels/LevelGen.h"
#include "shared/Storage.h"
#include "shared/Version.h"

namespace lumo {

namespace {

// Accepts a whole decimal number within lo..hi, for levels, waves and seeds alike. strtol leaves
// end at the first character it did not use, so "12x" stops at 'x' and is refused, and the empty
// string needs its own test because there end already points at the terminator. out is written
// only on success, so callers keep their default otherwise.
bool ParseLevel(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Returns the exit code for bad arguments, so a caller can report and leave in one return
// statement.
int Usage(const char* message, const char* usage) {
    std::fprintf(stderr, "lumo-sim: %s\nusage: %s\n", message, usage);
    return 2;
}

constexpr int MaxWaves = 100000;
// The lower bound is one above the smallest 32-bit int, which makes the range symmetric: the
// negative of an accepted seed is an accepted seed too.
constexpr int MinSeed = -2147483647, MaxSeed = 2147483647;

constexpr const char* PlayUsage =
    "lumo-sim play N [--aim RADIANS | --autopilot] [--seconds S] [--dt SECONDS]   (N 1..100)\n"
    "        [--loadout DMG,FIRE,SHIELD,CHARGE] [--grant GATE,...] [--overdrive auto]\n"
    "        [--use emp@S,freeze@S,orbital@S] [--revive] [--check] [--record FILE]";

}  // namespace

// Builds the object by hand in a fixed key order. It must end with exactly one closing brace and
// no newline, because the replay command cuts off the last character to append its own field.
std::string SummaryJson(const Battle& b, const RunOutcome& run) {
    std::string out = "{\"state\":";
    AppendJsonString(out, StateName(b.state));
    out += ",\"time\":";
    AppendFloat(out, b.time);
    out += ",\"score\":" + std::to_string(b.carry.score);
    out += ",\"coins\":" + std::to_string(b.carry.coins);
    // destroyed counts every cell shot down, boss-built ones included; totalCells is the level's
    // own count, so destroyed may exceed it and the share is capped at 1.
    out += ",\"destroyed\":" + std::to_string(b.destroyed);
    out += ",\"totalCells\":" + std::to_string(b.L.totalCells);
    out += ",\"destroyedShare\":";
    AppendFloat(out, b.DestroyedShare());
    out += ",\"stars\":" + std::to_string(EarnedStars(b));
    out += ",\"shield\":";
    AppendFloat(out, b.carry.shield);
    out += ",\"maxShield\":";
    AppendFloat(out, b.carry.maxShield);
    out += ",\"caliber\":" + std::to_string(b.carry.caliber);
    out += ",\"combo\":" + std::to_string(b.combo);
    out += ",\"bestCombo\":" + std::to_string(b.carry.bestCombo);
    out += ",\"power\":[";
    // Written by position, so a reader finds a gate's power at the index of its GateType value.
    for (int g = 0; g < GateTypeCount; g++) {
        if (g) out += ',';
        out += std::to_string(b.carry.power[g]);
    }
    out += "],\"fx\":{";
    // Effects that did not occur are left out, so the loop index cannot tell whether a comma is
    // due. With counts 0, 3, 0, 2 the flag gives one comma, between the second and the fourth.
    bool first = true;
    for (int t = 0; t < FxTypeCount; t++) {
        if (run.fxCounts[t] == 0) continue;
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, FxTypeName(static_cast<FxType>(t)));
        out += ':';
        out += std::to_string(run.fxCounts[t]);
    }
    // The hash is sixteen zero-padded hex digits in a string: as a JSON number, many readers would
    // round a 64-bit value above 2^53. Sixteen digits and the terminator take 17 of the 24 bytes.
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, b.StateHash());
    out += "},\"hash\":\"";
    out += hash;
    out += '"';
    // The key is present only after a broken invariant, so its absence means none was reported.
    if (!run.error.empty()) {
        out += ",\"broken\":";
        AppendJsonString(out, run.error);
    }
    out += '}';
    return out;
}

namespace {

// The header a run of the simulator records: its level or endless run, loadout, view and aim.
ReplayHeader SimHeader(int level, int wave, int runSeed, const RunOptions& o) {
    ReplayHeader h;
    h.gameVersion = std::string(GameVersion);
    h.level = level;
    h.wave = wave;
    h.runSeed = runSeed;
    h.loadout = o.loadout;
    h.viewTop = o.viewTop;
    // Without the autopilot the simulator keeps one fixed aim for the run, which is recorded as
    // Hold.
    h.aimMode = o.autopilot ? BattleDriver::AimMode::Auto : BattleDriver::AimMode::Hold;
    return h;
}

// Reports a failed write itself; callers only turn false into exit code 1.
bool SaveReplay(const std::string& path, const std::string& bytes) {
    std::string error;
    if (Storage::WriteAll(path, bytes, &error)) return true;
    std::fprintf(stderr, "lumo-sim: cannot write the replay: %s\n", error.c_str());
    return false;
}

// The journal stores a chip as its position in Endless::Chips. The offer is a separate vector, so
// the chip is found by name rather than by address; 0 is returned when no name matches.
int ChipIndex(const Chip& chip) {
    for (size_t i = 0; i < Endless::Chips.size(); i++) {
        if (Endless::Chips[i].name == chip.name) return static_cast<int>(i);
    }
    return 0;
}

// The Hurt effect carries its cause in the tint field; a value other than the wall and shard
// constants reads as a blast.
const char* HurtSource(int tint) {
    switch (tint) {
        case Battle::HurtWall: return "the wall reached the turret";
        case Battle::HurtShard: return "a shard struck";
        default: return "a blast";
    }
}

// One line of the play-by-play for the events worth telling; nothing for the rest.
std::string Narrate(const Battle& b, const Fx& f) {
    // Starts as an empty string, so event types without a case return empty text and the caller
    // prints nothing for them.
    char line[160];
    line[0] = '\0';
    switch (f.type) {
        case FxType::GateBreak: {
            // The meaning of f.a depends on the event type: here it is the gate's number, below it
            // is a caliber, a combo count, a phase or the shield lost. The power level comes from
            // the battle instead.
            const auto g = static_cast<GateType>(static_cast<int>(f.a));
            std::snprintf(line, sizeof line, "gate %s destroyed: %s power %d", GateTypeName(g), GateTypeName(g),
                          b.carry.power[static_cast<int>(g)]);
            break;
        }
        case FxType::Egg: std::snprintf(line, sizeof line, "egg cracked: caliber %d", static_cast<int>(f.a)); break;
        case FxType::Combo: std::snprintf(line, sizeof line, "combo x%d", static_cast<int>(f.a)); break;
        case FxType::Ready: std::snprintf(line, sizeof line, "overdrive charged"); break;
        case FxType::OverdriveOn: std::snprintf(line, sizeof line, "OVERDRIVE on"); break;
        case FxType::OverdriveOff: std::snprintf(line, sizeof line, "overdrive off"); break;
        case FxType::BossArrive:
            std::snprintf(line, sizeof line, "BOSS %s arrives (%zu core%s)", b.L.title.c_str(), b.boss.cores.size(),
                          b.boss.cores.size() == 1 ? "" : "s");
            break;
        case FxType::PhaseShift:
            // Phases count from 0 in the event and from 1 in the text, so f.a = 1 prints as phase
            // 2. The percentage is cut, not rounded: a fraction of 0.667 prints as 66%.
            std::snprintf(line, sizeof line, "boss enters phase %d (cores at %d%%)", static_cast<int>(f.a) + 1,
                          static_cast<int>(b.BossHpFrac() * 100));
            break;
        case FxType::GenBreak: std::snprintf(line, sizeof line, "generator destroyed"); break;
        case FxType::Interrupt: std::snprintf(line, sizeof line, "boss interrupted"); break;
        case FxType::Hurt:
            // A final hit can take the shield below zero, so the remainder is shown as 0.0 then.
            std::snprintf(line, sizeof line, "hit: %s, -%.1f shield (%.1f left)", HurtSource(f.tint), f.a,
                          b.carry.shield > 0 ? b.carry.shield : 0.0f);
            break;
        case FxType::BossDeath: std::snprintf(line, sizeof line, "the last core falls"); break;
        case FxType::Win: std::snprintf(line, sizeof line, "VICTORY"); break;
        case FxType::Death: std::snprintf(line, sizeof line, "the shield is gone: DEFEAT"); break;
        default: break;
    }
    return line;
}

}  // namespace

int RunPlayCommand(int argc, char** argv) {
    int level = 0;
    // The argument count is tested first, since argv[1] may only be read as a level when it
    // exists.
    if (argc < 2 || !ParseLevel(argv[1], 1, Balance::Levels, level)) return Usage("play needs a level 1..100", PlayUsage);
    RunOptions o;
    if (auto err = ParseRunOptions(argc, argv, 2, o); !err.empty()) return Usage(err.c_str(), PlayUsage);

    Battle b(LevelGen::Generate(level), o.loadout);
    // Stays empty without --record, and RunBattle then gets a null pointer. A campaign level is
    // recorded as wave 1 with run seed 0.
    std::optional<ReplayWriter> recorder;
    if (!o.recordPath.empty()) recorder.emplace(SimHeader(level, 1, 0, o));
    const RunOutcome run = RunBattle(b, o, {}, recorder ? &*recorder : nullptr);
    // The summary is printed before the replay is saved, so a failed write does not lose the
    // result. The replay is saved before the invariant is judged, so a broken run still leaves a
    // file to play back.
    std::printf("%s\n", SummaryJson(b, run).c_str());
    if (recorder && !SaveReplay(o.recordPath, recorder->Finish(b))) return 1;
    if (!run.error.empty()) {
        std::fprintf(stderr, "lumo-sim: invariant broken at %s\n", run.error.c_str());
        return 1;
    }
    return 0;
}

int RunDemoCommand(int argc, char** argv) {
    constexpr const char* usage = "lumo-sim demo [N] [run options]";
    int level = 1;
    if (argc >= 2 && !ParseLevel(argv[1], 1, Balance::Levels, level)) return Usage("demo takes a level 1..100", usage);
    RunOptions o;
    // Set before parsing, so the user's options are applied on top of the demo's defaults.
    o.autopilot = true;
    o.overdriveAuto = true;
    if (auto err = ParseRunOptions(argc, argv, 2, o); !err.empty()) return Usage(err.c_str(), usage);
    Battle b(LevelGen::Generate(level), o.loadout);
    std::printf("LUMO VELDRIX - level %d, sector %s, boss %s - played by the auto-aim, no window\n", level,
                LevelGen::ChapterOf(level).c_str(), b.L.title.c_str());
    std::printf("%d rows, %d blocks, scroll speed %.2f rows/s\n\n", b.L.rows, b.L.totalCells, b.L.speed);

    // The status line has no timer of its own: it is printed from the effect callback, at the
    // first effect once its time has come. The due time moves on by 5 only, so after a quiet
    // stretch up to 16 s the next three effects each print one, moving it to 10, 15 and 20.
    float nextStatus = 5;
    const RunOutcome run = RunBattle(b, o, [&](const Battle& battle, const Fx& f) {
        if (battle.time >= nextStatus) {
            std::printf("[%6.1fs] progress %3d%%  shield %4.1f/%-4.1f  score %7" PRId64
                        "  combo %3d  destroyed %3.0f%%\n",
                        battle.time, static_cast<int>(battle.Progress() * 100), battle.carry.shield,
                        battle.carry.maxShield, battle.carry.score, battle.combo, battle.DestroyedShare() * 100);
            nextStatus += 5;
        }
        const std::string line = Narrate(battle, f);
        if (!line.empty()) std::printf("[%6.1fs] %s\n", battle.time, line.c_str());
    });
    const int stars = EarnedStars(b);
    std::printf("\n%s after %.1f s: score %" PRId64 ", %d credits, %d star%s, best combo %d\n", StateName(b.state),
                b.time, b.carry.score, b.carry.coins, stars, stars == 1 ? "" : "s", b.carry.bestCombo);
    std::printf("%d cells destroyed, %.1f%% of the level's %d (cells the boss builds count too)\n", b.destroyed,
                b.DestroyedShare() * 100, b.L.totalCells);
    return run.error.empty() ? 0 : 1;
}

int RunCampaignCommand(int argc, char** argv) {
    constexpr const char* usage =
        "lumo-sim campaign [--autopilot] [--loadout ...] [--from A] [--to B] [--json] [--check]   (A, B 1..100)";
    RunOptions o;
    std::vector<std::string> rest;
    // Passing rest makes ParseRunOptions hand back the arguments it does not know; the loop below
    // takes this command's own options from them and refuses what is left.
    if (auto err = ParseRunOptions(argc, argv, 1, o, &rest); !err.empty()) return Usage(err.c_str(), usage);
    int from = 1, to = Balance::Levels;
    bool json = false;
    for (size_t i = 0; i < rest.size(); i++) {
        if (rest[i] == "--json") {
            json = true;
        } else if (rest[i] == "--from" || rest[i] == "--to") {
            // Both options share one branch; the reference picks the bound to write. The bounds
            // are compared only after the loop, so they may come in either order, and giving just
            // --to 5 plays levels 1 to 5.
            int& target = rest[i] == "--from" ? from : to;
            if (i + 1 >= rest.size() || !ParseLevel(rest[i + 1].c_str(), 1, Balance::Levels, target)) {
                return Usage((rest[i] + " takes a level 1..100").c_str(), usage);
            }
            i++;
        } else {
            return Usage(("unknown option '" + rest[i] + "'").c_str(), usage);
        }
    }
    if (from > to) return Usage("--from must not exceed --to", usage);
    // A replay file holds one run, while this command plays a separate battle per level.
    if (!o.recordPath.empty()) return Usage("--record takes one run: use play or endless", usage);

    // The widths must match the row format below, units included: the time column is 8 wide here
    // and 7 plus the letter s there, the destroyed column 9 here and 8 plus the percent sign
    // there.
    if (!json) std::printf("%5s  %-24s %-6s %5s %8s %9s %7s %9s\n", "level", "title", "result", "stars", "time", "score", "credits", "destroyed");
    int broken = 0, won = 0;
    for (int level = from; level <= to; level++) {
        // A new battle from the same loadout for each level: nothing is carried over, so a level's
        // result does not depend on where the range starts.
        Battle b(LevelGen::Generate(level), o.loadout);
        const RunOutcome run = RunBattle(b, o);
        won += b.state == BattleState::Won;
        if (json) {
            std::string out = "{\"level\":" + std::to_string(level) + ",\"title\":";
            AppendJsonString(out, b.L.title);
            out += ",\"state\":";
            AppendJsonString(out, StateName(b.state));
            out += ",\"stars\":" + std::to_string(EarnedStars(b)) + ",\"time\":";
            AppendFloat(out, b.time);
            out += ",\"score\":" + std::to_string(b.carry.score) + ",\"coins\":" + std::to_string(b.carry.coins) +
                   ",\"destroyedShare\":";
            AppendFloat(out, b.DestroyedShare());
            out += '}';
            std::printf("%s\n", out.c_str());
        } else {
            std::printf("%5d  %-24s %-6s %5d %7.1fs %9" PRId64 " %7d %8.1f%%\n", level, b.L.title.c_str(),
                        StateName(b.state), EarnedStars(b), b.time, b.carry.score, b.carry.coins,
                        b.DestroyedShare() * 100);
        }
        // A broken level is counted and reported on standard error, and the sweep goes on, so one
        // run shows all the broken levels in the range. The exit code tells afterwards.
        if (!run.error.empty()) {
            broken++;
            std::fprintf(stderr, "lumo-sim: level %d: invariant broken at %s\n", level, run.error.c_str());
        }
    }
    // Left out under --json, so that standard output holds just one object per level.
    if (!json) std::printf("won %d of %d\n", won, to - from + 1);
    return broken == 0 ? 0 : 1;
}

int RunEndlessCommand(int argc, char** argv) {
    constexpr const char* usage =
        "lumo-sim endless SEED [--waves W] [--autopilot] [--chip first|random] [run options]\n"
        "        (SEED -2147483647..2147483647, W 1..100000, default 10)";
    int seed = 0;
    if (argc < 2 || !ParseLevel(argv[1], MinSeed, MaxSeed, seed)) {
        return Usage("endless needs a run seed -2147483647..2147483647", usage);
    }
    RunOptions o;
    std::vector<std::string> rest;
    if (auto err = ParseRunOptions(argc, argv, 2, o, &rest); !err.empty()) return Usage(err.c_str(), usage);
    int waves = 10;
    bool randomChip = false;
    for (size_t i = 0; i < rest.size(); i++) {
        if (rest[i] == "--waves") {
            if (i + 1 >= rest.size() || !ParseLevel(rest[i + 1].c_str(), 1, MaxWaves, waves)) {
                return Usage("--waves takes a count 1..100000", usage);
            }
            i++;
        } else if (rest[i] == "--chip") {
            const std::string v = i + 1 < rest.size() ? rest[++i] : "";
            if (v != "first" && v != "random") return Usage("--chip takes first or random", usage);
            randomChip = v == "random";
        } else {
            return Usage(("unknown option '" + rest[i] + "'").c_str(), usage);
        }
    }

    // One Perks object lives for the whole run and the loadout points to it, so a chip applied
    // after one wave is in force in the next. It must outlive the battles built from lo. o.loadout
    // is left as parsed, and that is what the replay header records.
    Perks perks;
    Loadout lo = o.loadout;
    lo.perks = &perks;
    // Null for the first wave, which starts fresh; after a win it holds the state the next battle
    // starts from.
    std::unique_ptr<Carry> carry;
    int cleared = 0;
    int64_t score = 0;
    int coins = 0;
    std::optional<ReplayWriter> recorder;
    for (int wave = 1; wave <= waves; wave++) {
        Battle b(Endless::Generate(wave, seed), lo, carry.get());
        // Created at the first wave and kept, so one journal spans the run. The level recorded is
        // one past the last campaign level.
        if (!o.recordPath.empty() && !recorder) recorder.emplace(SimHeader(Balance::Levels + 1, wave, seed, o));
        const RunOutcome run = RunBattle(b, o, {}, recorder ? &*recorder : nullptr);
        // Overwritten, not added up: the closing line shows the figures of the last battle played.
        score = b.carry.score;
        coins = b.carry.coins;
        std::string line = "{\"wave\":" + std::to_string(wave) + ",\"title\":";
        AppendJsonString(line, b.L.title);
        line += ",\"mutator\":";
        AppendJsonString(line, Endless::MutatorName(b.L.mut));
        line += ",\"state\":";
        AppendJsonString(line, StateName(b.state));
        line += ",\"time\":";
        AppendFloat(line, b.time);
        line += ",\"score\":" + std::to_string(b.carry.score) + ",\"coins\":" + std::to_string(b.carry.coins) +
                ",\"shield\":";
        AppendFloat(line, b.carry.shield);
        if (!run.error.empty()) {
            line += ",\"broken\":";
            AppendJsonString(line, run.error);
        }
        if (b.state == BattleState::Won) {
            cleared++;
            // The generator is seeded from the run seed and the wave, so the same run gets the
            // same offers. The random pick draws from it after the offer is made, which makes that
            // choice repeatable as well.
            Random offerRng(Endless::OfferSeed(seed, wave));
            const std::vector<Chip> offer = Endless::Offer(offerRng);
            const Chip& chip = offer[randomChip ? static_cast<size_t>(offerRng.Next(static_cast<int>(offer.size()))) : 0];
            // The journal ends with the last wave played: a chip after it would start one more.
            if (recorder && wave < waves) recorder->Event(ReplayEvent::Chip, ChipIndex(chip));
            // On the last wave the journal is finished here, before chip.now receives the battle.
            if (recorder && wave == waves && !SaveReplay(o.recordPath, recorder->Finish(b))) return 1;
            chip.apply(perks);
            if (chip.now) chip.now(b);
            line += ",\"chip\":";
            AppendJsonString(line, chip.name);
            // Taken after chip.now, so what the chip did to the battle at once is part of what the
            // next wave starts with.
            carry = std::make_unique<Carry>(b.Carry());
        }
        // The closing brace waits until here because the chip field is added only after a win.
        std::printf("%s}\n", line.c_str());
        // Saves a run that ends early, by a loss, the time limit or a broken invariant. The
        // Finished test keeps a journal already closed by the last wave's win from being finished
        // twice.
        if (recorder && !recorder->Finished() && (b.state != BattleState::Won || !run.error.empty()) &&
            !SaveReplay(o.recordPath, recorder->Finish(b))) {
            return 1;
        }
        if (!run.error.empty()) return 1;
        if (b.state != BattleState::Won) break;
    }
    std::printf("{\"cleared\":%d,\"score\":%" PRId64 ",\"coins\":%d,\"credits\":%d}\n", cleared, score, coins,
                coins + Balance::EndlessWaveBonus * cleared);
    return 0;
}

int RunEndlessLevelCommand(int argc, char** argv) {
    constexpr const char* usage =
        "lumo-sim endless-level WAVE SEED --json|--ascii   (WAVE 1..100000, SEED -2147483647..2147483647)";
    int wave = 0, seed = 0;
    // Exactly four arguments, the command name included: the format has no default. The count is
    // tested before the values are read.
    if (argc != 4 || !ParseLevel(argv[1], 1, MaxWaves, wave) || !ParseLevel(argv[2], MinSeed, MaxSeed, seed)) {
        return Usage("endless-level needs a wave, a seed and a format", usage);
    }
    const std::string format = argv[3];
    if (format != "--json" && format != "--ascii") return Usage("the format is --json or --ascii", usage);
    const LevelData level = Endless::Generate(wave, seed);
    std::printf("%s\n", (format == "--json" ? LevelJson(level) : LevelAscii(level)).c_str());
    return 0;
}

}  // namespace lumo
