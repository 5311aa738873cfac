/*
 * Turns a recorded run into bytes and back, refusing input that breaks the format. Encode writes
 * the header, the journal and a CRC-32 of both. Read checks the magic and format version, then
 * lets one Parser walk the header and the journal in sequence, its offset marking where each part
 * ends. The journal is validated record by record but kept as raw bytes, with step count, play
 * time, hash count and final hash gathered on the way.
 */
#include "battle/Replay.h"

#include <array>
#include <cmath>

#include "battle/Balance.h"
#include "battle/ReplayCodec.h"

namespace lumo {

// Parser::Header accepts levels up to Balance::Levels + 1, so in a parsed header that one extra
// value means endless.
bool ReplayHeader::Endless() const { return level > Balance::Levels; }

namespace ReplayCodec {

// The standard reflected CRC-32, with the register inverted at the start and the end; empty input
// gives 0. The table is built once, on the first call.
uint32_t Crc32(std::string_view bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (char ch : bytes) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

}  // namespace ReplayCodec

namespace {

using ReplayCodec::In;

constexpr float MinViewTop = 20;
constexpr float MaxViewTop = 400;
// Equals the size of Endless::Chips, so an accepted chip index stays inside that table.
constexpr int ChipCount = 15;
constexpr int MaxWave = 100000;
constexpr int CrcBytes = 4;

// Stores the bit pattern rather than a rounded number, so the float reads back exactly.
void PutFloat(std::string& out, float v) { ReplayCodec::PutFixed(out, ReplayCodec::Bits(v), 4); }

// Count first, then the entries. The cast lets one function take both byte lists and enum lists.
void PutList(std::string& out, const auto& list) {
    ReplayCodec::PutVarint(out, list.size());
    for (const auto v : list) ReplayCodec::PutVarint(out, static_cast<uint64_t>(v));
}

// Reads the header and the journal; each failure names the part and the byte.
class Parser {
public:
    // base is where bytes starts in the whole file; Fail adds it so that messages give file
    // positions.
    Parser(std::string_view bytes, size_t base) : in(bytes), base(base) {}

    // Must read the fields in the order EncodeHeader writes them. Returns an empty string on
    // success; after a failure h may be partly filled, and Read then drops it.
    std::string Header(ReplayHeader& h) {
        uint64_t n = 0;
        std::string_view text;
        if (!in.Varint(n) || n > Replay::MaxVersionLength || !in.Take(n, text)) return Fail("header: game version");
        for (char c : text) {
            if (c < 0x20 || c > 0x7e) return Fail("header: game version is not printable text");
        }
        h.gameVersion = std::string(text);
        int64_t level = 0, wave = 0, seed = 0;
        if (!Signed(level) || !Signed(wave) || !Signed(seed)) return Fail("header: level, wave or seed");
        if (level < 1 || level > Balance::Levels + 1) {
            return Fail("header: level " + std::to_string(level) + " is outside 1.." + std::to_string(Balance::Levels + 1));
        }
        if (wave < 1 || wave > MaxWave) return Fail("header: wave " + std::to_string(wave) + " is outside 1..100000");
        h.level = static_cast<int32_t>(level);
        h.wave = static_cast<int32_t>(wave);
        h.runSeed = static_cast<int32_t>(seed);
        for (int* lv : {&h.loadout.dmgLv, &h.loadout.fireLv, &h.loadout.shieldLv, &h.loadout.chargeLv}) {
            if (!in.Varint(n) || n > static_cast<uint64_t>(Balance::UpgradeMax)) return Fail("header: an upgrade level");
            *lv = static_cast<int>(n);
        }
        if (auto err = List(h.chips, ChipCount, "chip"); !err.empty()) return err;
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too. The checks on the longest step, dt and aim work the same way.
        if (!Float(h.viewTop) || !(h.viewTop >= MinViewTop && h.viewTop <= MaxViewTop)) return Fail("header: view top");
        if (!Float(h.maxStep) || !(h.maxStep > 0 && h.maxStep <= Replay::MaxStepLimit)) return Fail("header: longest step");
        if (!in.Varint(n) || n > static_cast<uint64_t>(BattleDriver::AimMode::Auto)) return Fail("header: aim mode");
        h.aimMode = static_cast<BattleDriver::AimMode>(n);
        std::vector<uint8_t> grants;
        if (auto err = List(grants, GateTypeCount, "power-up"); !err.empty()) return err;
        // The values were checked against GateTypeCount in List, so the cast yields a valid gate
        // type.
        for (uint8_t g : grants) h.grants.push_back(static_cast<GateType>(g));
        return {};
    }

    // Reads records until End. The low bit of a record's head tells a step (0) from an event (1),
    // and the remaining bits carry the step data or the event kind. Running out of bytes before
    // End is an error, so a cut journal is never accepted.
    std::string Journal(Replay& r) {
        // Steps store differences between float bit patterns, not between float values, so
        // unsigned addition rebuilds each dt and angle without rounding. Both start from the
        // pattern of 0, which means the first step must carry a real dt delta.
        uint32_t dtBits = ReplayCodec::Bits(0), angleBits = ReplayCodec::Bits(0);
        for (;;) {
            uint64_t head = 0;
            if (!in.Varint(head)) return Fail("journal: truncated (no end record)");
            if ((head & 1) == 0) {
                if (r.steps >= Replay::MaxSteps) return Fail("journal: more than 8,000,000 steps");
                // Bit 0 of v says whether an aim delta follows; the 32 bits above it hold the
                // zigzag dt delta. Head 0 thus repeats the last dt and aim, and head 2 repeats dt
                // but reads a new aim. Anything beyond 33 bits would be lost in the narrowing, so
                // it is refused.
                const uint64_t v = head >> 1;
                if (v >> 33) return Fail("journal: a step's dt delta is out of range");
                dtBits += static_cast<uint32_t>(ReplayCodec::UnZigZag(static_cast<uint32_t>(v >> 1)));
                const float dt = ReplayCodec::FromBits(dtBits);
                if (!(dt > 0 && dt <= Replay::MaxFrameSeconds)) return Fail("journal: a step's dt is not in (0, 10] s");
                if (v & 1) {
                    uint64_t d = 0;
                    if (!in.Varint(d) || d > UINT32_MAX) return Fail("journal: a step's aim");
                    angleBits += static_cast<uint32_t>(ReplayCodec::UnZigZag(static_cast<uint32_t>(d)));
                    const float a = ReplayCodec::FromBits(angleBits);
                    if (!(std::fabs(a) <= Balance::MaxAim)) return Fail("journal: an aim angle beyond the gun's reach");
                }
                r.steps++;
                // Play time counts each step at no more than maxStep: a dt of 0.5 with a maxStep
                // of 0.05 adds 0.05.
                r.seconds += std::fmin(dt, r.header.maxStep);
                continue;
            }
            const uint64_t kind = head >> 1;
            // Checked before the cast so that the switch sees known events; those reaching default
            // have no payload to read.
            if (kind >= ReplayEventCount) return Fail("journal: unknown event " + std::to_string(kind));
            uint64_t v = 0;
            switch (static_cast<ReplayEvent>(kind)) {
                case ReplayEvent::Chip:
                    if (!r.header.Endless()) return Fail("journal: a chip in a campaign level");
                    if (!in.Varint(v) || v >= ChipCount) return Fail("journal: a chip index");
                    break;
                case ReplayEvent::Grant:
                    if (!in.Varint(v) || v >= static_cast<uint64_t>(GateTypeCount)) return Fail("journal: a power-up");
                    break;
                case ReplayEvent::Hash:
                    // The value is read to move past it and is not compared here; only the number
                    // of hashes is kept.
                    if (!in.Fixed(v, 8)) return Fail("journal: a truncated hash");
                    r.hashes++;
                    break;
                // The one successful way out. It leaves the offset just after the final hash,
                // where Read expects the checksum.
                case ReplayEvent::End:
                    if (!in.Fixed(v, 8)) return Fail("journal: a truncated end record");
                    r.finalHash = v;
                    return {};
                default: break;
            }
        }
    }

    size_t Offset() const { return in.Offset(); }

private:
    std::string Fail(const std::string& what) const { return what + " (byte " + std::to_string(base + in.Offset()) + ")"; }
    // Refuses values above 32 bits before narrowing, so no high bits are silently dropped.
    bool Signed(int64_t& v) {
        uint64_t u = 0;
        if (!in.Varint(u) || u > UINT32_MAX) return false;
        v = ReplayCodec::UnZigZag(static_cast<uint32_t>(u));
        return true;
    }
    bool Float(float& v) {
        uint64_t u = 0;
        if (!in.Fixed(u, 4)) return false;
        v = ReplayCodec::FromBits(static_cast<uint32_t>(u));
        return true;
    }
    // limit is exclusive and must not exceed 256, since entries are stored as bytes. The count is
    // bounded before the loop, so a corrupt one cannot make the list grow without end.
    std::string List(std::vector<uint8_t>& out, int limit, const char* what) {
        uint64_t n = 0;
        if (!in.Varint(n) || n > Replay::MaxListLength) return Fail(std::string("header: the ") + what + " list");
        for (uint64_t i = 0; i < n; i++) {
            uint64_t v = 0;
            if (!in.Varint(v) || v >= static_cast<uint64_t>(limit)) return Fail(std::string("header: a ") + what);
            out.push_back(static_cast<uint8_t>(v));
        }
        return {};
    }

    In in;
    size_t base;
};

}  // namespace

std::string Replay::EncodeHeader(const ReplayHeader& h) {
    std::string out(ReplayCodec::Magic, sizeof ReplayCodec::Magic);
    ReplayCodec::PutVarint(out, FormatVersion);
    // Cut to the longest version that Parser::Header accepts; a longer one would make the file
    // unreadable.
    const std::string_view version = std::string_view(h.gameVersion).substr(0, MaxVersionLength);
    ReplayCodec::PutVarint(out, version.size());
    out += version;
    for (int32_t v : {h.level, h.wave, h.runSeed}) ReplayCodec::PutVarint(out, ReplayCodec::ZigZag(v));
    for (int lv : {h.loadout.dmgLv, h.loadout.fireLv, h.loadout.shieldLv, h.loadout.chargeLv}) {
        // A negative level would become a huge unsigned value here, which the parser refuses as
        // above UpgradeMax.
        ReplayCodec::PutVarint(out, static_cast<uint64_t>(lv));
    }
    PutList(out, h.chips);
    PutFloat(out, h.viewTop);
    PutFloat(out, h.maxStep);
    ReplayCodec::PutVarint(out, static_cast<uint64_t>(h.aimMode));
    PutList(out, h.grants);
    return out;
}

// The journal is appended as it stands, so it must already finish with an End record for Read to
// accept the result.
std::string Replay::Encode() const {
    std::string out = EncodeHeader(header) + journal;
    ReplayCodec::PutFixed(out, ReplayCodec::Crc32(out), CrcBytes);
    return out;
}

// On failure error says why and the replay is not assigned. The checksum comes last because its
// position is known only once End is found, so a damaged byte may be reported as a bad field
// first.
ReplayRead Replay::Read(std::string_view bytes) {
    ReplayRead result;
    if (bytes.size() > MaxFileBytes) {
        result.error = "the file is larger than a replay can be (" + std::to_string(bytes.size()) + " bytes)";
        return result;
    }
    if (bytes.size() < sizeof ReplayCodec::Magic || bytes.substr(0, 4) != std::string_view(ReplayCodec::Magic, 4)) {
        result.error = "not a replay file";
        return result;
    }
    In version(bytes.substr(4));
    uint64_t format = 0;
    if (!version.Varint(format) || format == 0) {
        result.error = "damaged: no format version";
        return result;
    }
    if (format > FormatVersion) {
        result.error = "recorded by a newer version of the game (replay format " + std::to_string(format) +
                       "; this version reads format " + std::to_string(FormatVersion) + ")";
        return result;
    }
    // The format number has variable length, so the body's start is computed: a one-byte number
    // puts it at byte 5.
    const size_t bodyAt = 4 + version.Offset();
    Replay r;
    Parser p(bytes.substr(bodyAt), bodyAt);
    std::string err = p.Header(r.header);
    // Taken before Journal runs, because the same parser then moves on to the end of the journal.
    const size_t journalAt = bodyAt + p.Offset();
    if (err.empty()) err = p.Journal(r);
    if (!err.empty()) {
        result.error = "damaged or truncated: " + err;
        return result;
    }
    const size_t crcAt = bodyAt + p.Offset();
    if (bytes.size() - crcAt != CrcBytes) {
        result.error = bytes.size() - crcAt < CrcBytes ? "truncated: the checksum is missing"
                                                       : "damaged: bytes after the end record";
        return result;
    }
    In crcIn(bytes.substr(crcAt));
    uint64_t crc = 0;
    // The result needs no check: exactly four bytes remain at this point.
    crcIn.Fixed(crc, CrcBytes);
    if (crc != ReplayCodec::Crc32(bytes.substr(0, crcAt))) {
        result.error = "damaged: the checksum does not match";
        return result;
    }
    // Copies the End record as well, so encoding the replay again yields a complete journal.
    r.journal = std::string(bytes.substr(journalAt, crcAt - journalAt));
    result.replay = std::move(r);
    return result;
}

}  // namespace lumo
