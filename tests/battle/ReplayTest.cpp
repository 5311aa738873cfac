/*
 * Checks that a recorded battle, written to bytes and read back, plays again to the same hashes,
 * and that damaged or impossible recordings are refused or stopped. RecordScenario drives a battle
 * and yields the file with the values it saw, Replay::Read turns the file into a Replay or an
 * error text, and ReplayPlayer runs that Replay and compares hashes on the way. Faults go in at
 * three points: a Replay altered after reading, a journal holding an event the battle cannot
 * follow, and raw bytes built by hand or damaged. The tests on raw bytes stop at Read and play
 * nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/Balance.h"
#include "battle/Replay.h"
#include "battle/ReplayCodec.h"
#include "battle/ReplayPlayer.h"
#include "battle/ReplayWriter.h"
#include "battle/ReplayFixture.h"

namespace lumo {
namespace {

using testing::RecordedRun;
using testing::RecordScenario;
using testing::ReplayScenario;

// A failed read marks the test as failed but does not stop it: the caller goes on with a default
// Replay, so later expectations may fail as a consequence. The first message carries the reader's
// reason.
Replay MustRead(const std::string& file) {
    ReplayRead read = Replay::Read(file);
    EXPECT_TRUE(read.replay.has_value()) << read.error;
    return read.replay ? *read.replay : Replay{};
}

// Next returns false both at the end of the journal and when playback cannot go on, so callers
// must look at Matched or Error afterwards.
void PlayToEnd(ReplayPlayer& p) {
    while (p.Next()) {
    }
}

// The trailing underscore keeps the suite apart from the RecordedRun struct brought in above.
class RecordedRun_ : public ::testing::TestWithParam<ReplayScenario> {};

// Played back, every run comes out as it was recorded: each hash of the journal and the final one,
// the wave reached and the end state.
TEST_P(RecordedRun_, PlaysBackToTheSameHashes) {
    const ReplayScenario& s = GetParam();
    const RecordedRun rec = RecordScenario(s);
    const Replay r = MustRead(rec.file);
    EXPECT_EQ(r.steps, rec.steps);
    EXPECT_EQ(r.finalHash, rec.finalHash);
    // With no hash in the journal only the final one would be compared, and the checks below would
    // say little about the steps between.
    EXPECT_GT(r.hashes, 0);

    ReplayPlayer p(r);
    PlayToEnd(p);
    EXPECT_TRUE(p.Matched()) << p.Error() << ", first mismatch after step " << p.FirstMismatchStep();
    // The player counts the final hash on top of those in the journal, hence the one extra.
    EXPECT_EQ(p.HashesChecked(), r.hashes + 1);
    EXPECT_EQ(p.StepsPlayed(), rec.steps);
    EXPECT_EQ(p.B().StateHash(), rec.stateHash);
    EXPECT_EQ(p.Wave(), rec.wave);
    EXPECT_EQ(p.B().state, rec.state);
}

// The order matters: TheScenariosDoWhatTheyAreNamedFor picks the first three by index. Fields not
// named keep the defaults of ReplayScenario.
const ReplayScenario Scenarios[] = {
    {.name = "FingerItemsAndOverdrive", .level = 3, .upgrades = 10, .seconds = 40, .items = true},
    {.name = "BigBossLostAndRevived", .level = 20, .aim = BattleDriver::AimMode::Auto, .upgrades = 4, .seconds = 200,
     .revive = true},
    {.name = "EndlessThreeWavesTwoChips", .level = Balance::Levels + 1, .waves = 3,
     .aim = BattleDriver::AimMode::Auto, .upgrades = 20, .seconds = 400},
    {.name = "ThreeByFourView", .level = 7, .viewTop = 48, .seconds = 25, .items = true},
    {.name = "HeldAim", .level = 2, .aim = BattleDriver::AimMode::Hold, .seconds = 10},
};
INSTANTIATE_TEST_SUITE_P(Replay, RecordedRun_, ::testing::ValuesIn(Scenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Replay, TheScenariosDoWhatTheyAreNamedFor) {
    EXPECT_GT(RecordScenario(Scenarios[0]).overdrives, 0);
    // The same run without its revive has to end lost. Otherwise the full scenario would never
    // reach the revive, since the fixture records one only after a loss.
    ReplayScenario noRevive = Scenarios[1];
    noRevive.revive = false;
    EXPECT_EQ(RecordScenario(noRevive).state, BattleState::Lost);
    EXPECT_EQ(RecordScenario(Scenarios[1]).state, BattleState::Won) << "the revive was needed and the boss fell";
    const RecordedRun endless = RecordScenario(Scenarios[2]);
    // The fixture raises the wave only after a win and its chip, so 3 means two waves won and two
    // chips taken; the Won below covers the third wave.
    EXPECT_EQ(endless.wave, 3);
    EXPECT_EQ(endless.state, BattleState::Won);
}

// A replay of another battle than the one it recorded says where they first part: after the first
// step that was hashed.
TEST(Replay, AChangedBattleIsCaughtAtTheFirstHash) {
    struct Case {
        const char* what;
        void (*change)(Replay&);
        bool fromTheStart;  // else from the first frame longer than the step limit, the 241st
    };
    const Case cases[] = {
        {"another view top", [](Replay& r) { r.header.viewTop = 70; }, true},
        {"another upgrade", [](Replay& r) { r.header.loadout.dmgLv++; }, true},
        {"another aim rate", [](Replay& r) { r.header.aimMode = BattleDriver::AimMode::Auto; }, true},
        {"another step limit", [](Replay& r) { r.header.maxStep = 0.04f; }, false},
    };
    const RecordedRun rec = RecordScenario({.name = "short", .level = 4, .seconds = 6});
    for (const Case& c : cases) {
        // Read afresh for each case, because change alters the Replay in place.
        Replay r = MustRead(rec.file);
        c.change(r);
        ReplayPlayer p(r);
        PlayToEnd(p);
        EXPECT_FALSE(p.Matched()) << c.what;
        // A differing hash is not an error: playback runs on to the end and only Matched turns
        // false.
        EXPECT_TRUE(p.Error().empty()) << c.what;
        if (c.fromTheStart) {
            EXPECT_EQ(p.FirstMismatchStep(), rec.firstHashStep) << c.what;
            EXPECT_EQ(p.Mismatches(), p.HashesChecked()) << c.what;
        } else {
            // The altered limit first matters at step 241, so hashes before it still agree. The
            // next hash is due within a second of battle time, about 60 steps, and 70 leaves some
            // slack.
            EXPECT_GT(p.FirstMismatchStep(), 241) << c.what;
            EXPECT_LT(p.FirstMismatchStep(), 241 + 70) << c.what;
        }
    }
}

// A journal the battle cannot follow stops playback with a reason.
TEST(Replay, AChipThatCannotBeTakenStopsPlayback) {
    ReplayHeader h;
    h.level = Balance::Levels + 1;
    h.runSeed = 7;
    Battle b(Endless::Generate(1, 7), {});
    ReplayWriter w(h);
    // The step goes to the writer alone and b never advances. That does no harm here, as playback
    // stops at the chip before it reaches the end.
    w.Step(1 / 60.0f, 0);
    w.Event(ReplayEvent::Chip, 0);
    const Replay r = MustRead(w.Finish(b));
    ReplayPlayer p(r);
    // The first call plays the single step, the second meets the chip while wave 1 is still being
    // fought.
    EXPECT_TRUE(p.Next());
    EXPECT_FALSE(p.Next());
    EXPECT_NE(p.Error().find("was not won"), std::string::npos) << p.Error();
    EXPECT_FALSE(p.Matched());
}

std::string WithCrc(std::string body) {
    // The checksum covers everything before it, the header included, and takes the last four
    // bytes.
    ReplayCodec::PutFixed(body, ReplayCodec::Crc32(body), 4);
    return body;
}

// A file that was made by hand: the header, then the given journal bytes, then a valid checksum.
std::string Handmade(const ReplayHeader& h, const std::string& journal) { return WithCrc(Replay::EncodeHeader(h) + journal); }

std::string EndRecord() {
    std::string j;
    // The low bit of a record's tag tells an event (1) from a step (0), and the event's number
    // sits above it. Eight bytes of final hash follow; zero will do, since Read does not play the
    // battle.
    ReplayCodec::PutVarint(j, static_cast<uint64_t>(ReplayEvent::End) << 1 | 1);
    ReplayCodec::PutFixed(j, 0, 8);
    return j;
}

TEST(ReplayRead, RefusesWhatIsNotASoundReplayWithAReason) {
    ReplayHeader campaign;
    ReplayHeader badLevel;
    badLevel.level = 0;
    ReplayHeader badView;
    // NaN compares false with everything, so a range check that only looks for values too small or
    // too large would let it through.
    badView.viewTop = std::nanf("");
    // It has no valid checksum, so the version must be judged first for the expected message to
    // appear.
    const std::string future = [] {
        std::string f = "LVRP";
        ReplayCodec::PutVarint(f, Replay::FormatVersion + 1);
        return f + "anything at all";
    }();
    // Each 0xff byte says that another follows, and twelve are more than the ten a 64-bit varint
    // can need.
    std::string hugeVarint(12, '\xff');
    std::string chipInCampaign;
    ReplayCodec::PutVarint(chipInCampaign, static_cast<uint64_t>(ReplayEvent::Chip) << 1 | 1);
    ReplayCodec::PutVarint(chipInCampaign, 0);
    std::string zeroDt;
    ReplayCodec::PutVarint(zeroDt, 0);  // a step whose dt stays 0 bits
    std::string wildAim;
    // Bit 0 clear makes this a step, bit 1 set says an aim change follows, and the change in dt's
    // bits sits above. Widening to 64 bits first keeps the two shifts from losing the top bits of
    // a 32-bit value.
    ReplayCodec::PutVarint(wildAim, (uint64_t{ReplayCodec::BitDelta(ReplayCodec::Bits(0.016f), 0)} << 1 | 1) << 1);
    ReplayCodec::PutVarint(wildAim, ReplayCodec::BitDelta(ReplayCodec::Bits(2.0f), 0));
    std::string unknownEvent;
    // The tag is 40 * 2 + 1 = 81, which the reader takes apart into event 40.
    ReplayCodec::PutVarint(unknownEvent, 40u << 1 | 1);

    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    // Handmade cases carry a valid checksum, so only the named defect can be the reason for
    // refusal. The format numbers in the expected text are literal and must follow
    // Replay::FormatVersion. The huge file is four bytes over the limit and has a zero where the
    // version belongs, so size has to be checked before version.
    const Case cases[] = {
        {"nothing", "", "not a replay file"},
        {"another file", "{\"version\":1}", "not a replay file"},
        {"a newer format", future, "newer version of the game (replay format 2; this version reads format 1)"},
        {"format zero", WithCrc(std::string("LVRP") + '\0'), "no format version"},
        {"a level out of range", Handmade(badLevel, EndRecord()), "level 0 is outside 1..101"},
        {"a view top that is not a number", Handmade(badView, EndRecord()), "view top"},
        {"a journal without its end", Replay::EncodeHeader(campaign), "no end record"},
        {"an endless varint", Handmade(campaign, hugeVarint), "truncated"},
        {"a chip in a campaign level", Handmade(campaign, chipInCampaign + EndRecord()), "a chip in a campaign"},
        {"a step of no time", Handmade(campaign, zeroDt + EndRecord()), "dt is not in (0, 10] s"},
        {"an aim beyond the gun's reach", Handmade(campaign, wildAim + EndRecord()), "beyond the gun's reach"},
        {"an unknown event", Handmade(campaign, unknownEvent + EndRecord()), "unknown event 40"},
        {"bytes after the end", Handmade(campaign, EndRecord() + "x"), "bytes after the end record"},
        {"a wrong checksum", Replay::EncodeHeader(campaign) + EndRecord() + "abcd", "checksum does not match"},
        {"no checksum", Replay::EncodeHeader(campaign) + EndRecord(), "checksum is missing"},
        {"a huge file", "LVRP" + std::string(Replay::MaxFileBytes, '\0'), "larger than a replay can be"},
    };
    for (const Case& c : cases) {
        const ReplayRead read = Replay::Read(c.bytes);
        EXPECT_FALSE(read.replay.has_value()) << c.what;
        EXPECT_NE(read.error.find(c.says), std::string::npos) << c.what << ": " << read.error;
    }
    // The counterpart to the cases above: the same header and end record are accepted when nothing
    // is wrong with them.
    EXPECT_TRUE(Replay::Read(Handmade(campaign, EndRecord())).replay.has_value()) << "the smallest sound replay";
}

// Every cut and every flipped bit of a real recording is refused, never read past or accepted.
TEST(ReplayRead, EveryTruncationAndBitFlipIsRefused) {
    const RecordedRun rec = RecordScenario({.name = "tiny", .level = 1, .seconds = 2, .items = true});
    // If the intact file were refused, the loops below would pass without proving anything.
    ASSERT_TRUE(Replay::Read(rec.file).replay.has_value());
    for (size_t n = 0; n < rec.file.size(); n++) {
        const ReplayRead read = Replay::Read(std::string_view(rec.file).substr(0, n));
        ASSERT_FALSE(read.replay.has_value()) << "cut at " << n;
        ASSERT_FALSE(read.error.empty());
    }
    for (size_t i = 0; i < rec.file.size(); i++) {
        // A CRC-32 detects every single-bit error. Each flip copies and reads the whole file, so
        // the cost grows with the square of its size; keep the recording short.
        for (int bit = 0; bit < 8; bit++) {
            std::string damaged = rec.file;
            damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
            ASSERT_FALSE(Replay::Read(damaged).replay.has_value()) << "byte " << i << " bit " << bit;
        }
    }
}

// A constant frame with a steady aim costs one byte, and a hash nine, once a second.
TEST(ReplayWriter, AConstantFrameCostsOneByte) {
    ReplayHeader h;
    h.aimMode = BattleDriver::AimMode::Hold;
    Battle b(LevelGen::Generate(1), {});
    ReplayWriter w(h, 16 << 10);
    BattleDriver d(b, BattleDriver::AimMode::Hold);
    d.recorder = &w;
    d.Frame(1 / 60.0f);
    // The first frame is measured apart: its dt differs from the initial zero bits and takes more
    // than one byte. From then on neither dt nor aim changes, and a step is a single zero byte.
    const size_t first = w.JournalBytes();
    for (int i = 1; i < 600; i++) d.Frame(1 / 60.0f);
    const size_t hashes = 10 * 9;  // one a second, the tenth after the 600th step; 9 bytes each
    // 599 steps of one byte and 90 bytes of hashes make 689.
    EXPECT_EQ(w.JournalBytes() - first, 599 + hashes);
    const Replay r = MustRead(w.Finish(b));
    EXPECT_EQ(r.steps, 600);
    EXPECT_NEAR(r.seconds, 10, 1e-3);
}

}  // namespace
}  // namespace lumo
