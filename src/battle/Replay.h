#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattleDriver.h"
#include "battle/Loadout.h"
#include "levels/GateType.h"

namespace lumo {

// What a recorded run's journal says besides its level: enough to build the first battle exactly as
// the game did.
struct ReplayHeader {
    std::string gameVersion;  // the version of the game that recorded it, at most MaxVersionLength
    // 1..Balance::Levels: a campaign level; above: an endless run starting at `wave` of `runSeed`.
    int32_t level = 1;
    int32_t wave = 1;
    int32_t runSeed = 0;
    // The upgrade levels; the perks come from `chips` (perks is ignored).
    Loadout loadout;
    // Endless chips (indices of Endless::Chips) taken before the recorded wave, in order.
    std::vector<uint8_t> chips;
    float viewTop = 78;
    // The driver's longest battle step when it was recorded.
    float maxStep = BattleDriver::MaxStep;
    // How the gun was aimed, which says what each step's angle is: under Target and Auto, the angle
    // the gun eased towards at that mode's rate; under Hold, the gun's angle itself.
    BattleDriver::AimMode aimMode = BattleDriver::AimMode::Target;
    // Power-ups granted before the first step.
    std::vector<GateType> grants;

    bool Endless() const;
};

// What happens between two recorded steps, in the order it happened. Values are part of the format.
enum class ReplayEvent : uint8_t {
    Emp = 0,
    Freeze = 1,
    Orbital = 2,
    Overdrive = 3,  // a successful TryOverdrive
    Revive = 4,
    Chip = 5,       // an endless chip taken after a won wave: the next wave starts
    Hash = 6,       // the battle's CheckHash after the previous step
    End = 7,        // the run's last record: the final CheckHash
    Grant = 8,      // a power-up granted outside the grid (Battle::Grant)
};
inline constexpr int ReplayEventCount = 9;

struct ReplayRead;

// A recorded run: its header and its journal of steps and events, checked whole when read, so a
// player never meets a malformed record.
//
// File: "LVRP", the format version, the header, then the journal, then a CRC-32 of everything before
// it. Each journal record starts with a varint whose low bit tells a step (0) from an event (1). A
// step's value is zigzag(dt bits - previous dt bits) x 2 + (target angle changed), followed by the
// zigzag delta of the angle's bits when it changed; a constant frame costs one byte. An event's value
// is its kind; Chip carries the chip's index, Grant the gate type, Hash and End eight bytes of hash.
class Replay {
public:
    static constexpr uint32_t FormatVersion = 1;
    static constexpr size_t MaxVersionLength = 40;
    static constexpr size_t MaxListLength = 256;
    // Hostile input stays bounded: the reader refuses a larger file, the player plays no more steps.
    static constexpr size_t MaxFileBytes = 32u << 20;
    static constexpr int64_t MaxSteps = 8'000'000;
    // A step's dt is positive and at most this (a long hitch); the battle steps at most maxStep.
    static constexpr float MaxFrameSeconds = 10;
    // The longest battle step a header may ask for (a 10 Hz frame cap).
    static constexpr float MaxStepLimit = 0.1f;

    ReplayHeader header;
    std::string journal;  // the records, verified
    // Counted when read.
    int64_t steps = 0;
    int64_t hashes = 0;
    double seconds = 0;  // sum of the battle steps, min(dt, maxStep)
    uint64_t finalHash = 0;

    // Never throws and never reads past the input; damaged, truncated, hostile and future-format
    // input gives an error.
    static ReplayRead Read(std::string_view bytes);

    // The file's bytes: what ReplayWriter::Finish wrote, and what Read accepts.
    std::string Encode() const;
    static std::string EncodeHeader(const ReplayHeader& h);
};

struct ReplayRead {
    std::optional<Replay> replay;
    std::string error;  // when no replay: one line saying what is wrong and where
};

}  // namespace lumo
