#pragma once
#include <cstdint>
#include <string>

#include "battle/Replay.h"

namespace lumo {

class Battle;

// Records a run while it is played, in the order things happen: Event for each thing the player
// does (an item, overdrive, a revive, a chip), Step before each battle step with the frame's dt and
// the aim's angle, AfterStep after it. A BattleDriver with this as its recorder calls Step and
// AfterStep itself, so a caller only reports events. Finish ends the journal and gives the file.
//
// The journal lives in one buffer reserved at the start, so recording allocates nothing per frame
// until a run outgrows the reserve (then the buffer doubles, rarely). Its state hash goes in every
// second of battle time and at the end.
class ReplayWriter {
public:
    // About an hour of play at the usual rate.
    static constexpr size_t DefaultReserve = 512u << 10;
    static constexpr float HashEvery = 1;

    explicit ReplayWriter(ReplayHeader header, size_t reserveBytes = DefaultReserve);

    // Chip takes the chip's index in Endless::Chips (and starts the next wave's clock of hashes),
    // Grant the gate type; Hash and End are the writer's own.
    void Event(ReplayEvent e, int value = 0);
    // dt is the frame's (before the driver's cap); angle as the header's aim mode says.
    void Step(float dt, float angle);
    void AfterStep(const Battle& b);
    // The file: the header, the journal with its last hash, and the checksum. The writer is spent.
    std::string Finish(const Battle& b);

    const ReplayHeader& Header() const { return header; }
    size_t JournalBytes() const { return journal.size(); }
    int64_t Steps() const { return steps; }
    bool Finished() const { return finished; }

private:
    void Hash(ReplayEvent e, uint64_t h);

    ReplayHeader header;
    std::string journal;
    uint32_t dtBits = 0;
    uint32_t angleBits = 0;
    float nextHash = HashEvery;
    int64_t steps = 0;
    bool finished = false;
};

}  // namespace lumo
