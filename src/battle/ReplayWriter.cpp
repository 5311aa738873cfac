/*
 * Encodes a run into the journal as it is played, storing dt and angle as differences from the
 * previous step's float bits. Steps, events and periodic hashes append to one buffer, so the call
 * order is the playback order. Finishing adds the last hash, moves the buffer out and turns later
 * recording calls into no-ops.
 */
#include "battle/ReplayWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/Battle.h"
#include "battle/ReplayCodec.h"

namespace lumo {

ReplayWriter::ReplayWriter(ReplayHeader h, size_t reserveBytes) : header(std::move(h)) { journal.reserve(reserveBytes); }

void ReplayWriter::Event(ReplayEvent e, int value) {
    if (finished || e == ReplayEvent::Hash || e == ReplayEvent::End) return;
    ReplayCodec::PutVarint(journal, static_cast<uint64_t>(e) << 1 | 1);
    if (e == ReplayEvent::Chip || e == ReplayEvent::Grant) {
        // A negative value would become a huge unsigned number in the cast, so it is stored as 0.
        ReplayCodec::PutVarint(journal, static_cast<uint64_t>(std::max(value, 0)));
    }
    if (e == ReplayEvent::Chip) nextHash = HashEvery;
}

void ReplayWriter::Step(float dt, float angle) {
    // Written as a negation so that a NaN dt is dropped too.
    if (finished || !(dt > 0)) return;
    // Every dt beyond the limit plays the same frame: the step is capped and the aim settles anyway.
    const uint32_t dtNow = ReplayCodec::Bits(std::min(dt, Replay::MaxFrameSeconds));
    const uint32_t angleNow = ReplayCodec::Bits(angle);
    const bool turned = angleNow != angleBits;
    // An unchanged dt and angle give 0, a single byte; a changed angle sets the low bit and adds a
    // second varint.
    const uint64_t v = static_cast<uint64_t>(ReplayCodec::BitDelta(dtNow, dtBits)) << 1 | (turned ? 1 : 0);
    ReplayCodec::PutVarint(journal, v << 1);
    if (turned) ReplayCodec::PutVarint(journal, ReplayCodec::BitDelta(angleNow, angleBits));
    dtBits = dtNow;
    angleBits = angleNow;
    steps++;
}

void ReplayWriter::AfterStep(const Battle& b) {
    if (finished || b.time < nextHash) return;
    Hash(ReplayEvent::Hash, b.CheckHash());
    // Moves to the next whole interval past the current time: at 3.4 seconds the next hash is due
    // at 4.
    nextHash = std::floor(b.time / HashEvery) * HashEvery + HashEvery;
}

void ReplayWriter::Hash(ReplayEvent e, uint64_t h) {
    ReplayCodec::PutVarint(journal, static_cast<uint64_t>(e) << 1 | 1);
    ReplayCodec::PutFixed(journal, h, 8);
}

std::string ReplayWriter::Finish(const Battle& b) {
    if (finished) return {};
    Hash(ReplayEvent::End, b.CheckHash());
    finished = true;
    Replay r;
    r.header = header;
    r.journal = std::move(journal);
    return r.Encode();
}

}  // namespace lumo
