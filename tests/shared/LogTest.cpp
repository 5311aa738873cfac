/*
 * Checks that text passing through Log comes out as a single line of limited length with unsafe
 * bytes escaped. The parameterised cases call Log::Sanitize directly, and the next tests feed it
 * long input to reach the cut in the middle. Utf8::IsValid gets its own table because the cut test
 * uses it as a judge. The last test goes through the logging calls and reads what they emit from
 * the capture hook, which is shared state and must be cleared afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/Log.h"
#include "shared/Utf8.h"

namespace lumo {
namespace {

struct EscapeCase {
    const char* name;
    std::string in;
    std::string out;
};
// GoogleTest finds this overload by argument type, so a failure prints the case name instead of
// the struct's raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class LogEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LogEscape, OneLineAlways) {
    EXPECT_EQ(Log::Sanitize(GetParam().in), GetParam().out);
}

// A literal is split where the next character is a hex digit, since "\x85b" would read as one long
// escape. The case with a NUL passes its length, 15, or the string would end after "nul". The
// neighbours case pins the range edges: U+200D, U+202F, U+2065 and U+206A lie just outside the
// escaped blocks and must pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Log, LogEscape,
    ::testing::Values(
        EscapeCase{"PlainTextUnchanged", "[Save] coins 5 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                   "[Save] coins 5 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        EscapeCase{"ForgedLine", "[Reward] key 'a\n[Save] write failed: forged'",
                   "[Reward] key 'a\\n[Save] write failed: forged'"},
        EscapeCase{"CarriageReturnAndTab", "a\rb\tc", "a\\rb\\tc"},
        EscapeCase{"OtherControls", std::string("nul\0esc\x1b[2Jdel\x7f", 15), "nul\\x00esc\\x1B[2Jdel\\x7F"},
        EscapeCase{"BytesThatAreNotUtf8", "bad\xFF \xC3 \xED\xA0\x80 \xC0\xAF", "bad\\xFF \\xC3 \\xED\\xA0\\x80 \\xC0\\xAF"},
        EscapeCase{"C1ControlsAndLineSeparators", "a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9", "a\\u0085b\\u2028c\\u2029"},
        // Direction controls would make a value read backwards over the rest of the line.
        EscapeCase{"DirectionMarks", "a\xE2\x80\x8E" "b\xE2\x80\x8F" "c", "a\\u200Eb\\u200Fc"},
        EscapeCase{"DirectionEmbeddingsAndOverrides",
                   "\xE2\x80\xAA" "\xE2\x80\xAB" "\xE2\x80\xAC" "\xE2\x80\xAD" "\xE2\x80\xAE" "x",
                   "\\u202A\\u202B\\u202C\\u202D\\u202Ex"},
        EscapeCase{"DirectionIsolates", "[Redeem] \xE2\x81\xA6" "1\xE2\x81\xA7" "2\xE2\x81\xA8" "3\xE2\x81\xA9",
                   "[Redeem] \\u20661\\u20672\\u20683\\u2069"},
        EscapeCase{"NeighboursOfTheControlsStay", "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
                   "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Log, LongLineKeepsItsStartAndEnd) {
    const std::string key(1 << 20, 'k');
    const std::string line = Log::Sanitize("[Redeem] key '" + key + "' refused: " + "quota");
    // The extra 40 bytes are room for the notice that stands in for the removed middle.
    EXPECT_LE(line.size(), Log::MaxLine + 40);
    EXPECT_EQ(line.rfind("[Redeem] key 'kkk", 0), 0u);
    EXPECT_NE(line.find(" bytes cut]"), std::string::npos);
    EXPECT_EQ(line.substr(line.size() - 16), "' refused: quota");
    // A line of exactly MaxLine bytes comes back whole, so the limit is inclusive.
    EXPECT_EQ(Log::Sanitize(std::string(Log::MaxLine, 'a')), std::string(Log::MaxLine, 'a'));
}

TEST(Log, CutNeverSplitsACharacter) {
    std::string wide;
    for (int i = 0; i < 1000; i++) wide += "\xF0\x9F\x98\x80";
    // Each emoji takes four bytes, so 0 to 3 leading letters move the character boundaries through
    // all four alignments against the cut.
    for (size_t shift = 0; shift < 4; shift++) {
        const std::string line = Log::Sanitize(std::string(shift, 'a') + wide);
        EXPECT_TRUE(Utf8::IsValid(line)) << shift;
        EXPECT_NE(line.find(" bytes cut]"), std::string::npos);
    }
}

TEST(Utf8, WellFormedSequencesOnly) {
    struct Case { std::string text; bool valid; };
    // C1 BF and E0 9F BF are overlong forms, and ED A0 80 is the surrogate U+D800. F4 8F BF BF is
    // U+10FFFF, the last code point, and F4 90 80 80 is one past it.
    const Case cases[] = {
        {"", true},           {"abc", true},          {"\xC3\xA9", true},     {"\xEF\xBF\xBD", true},
        {"\xF4\x8F\xBF\xBF", true}, {"\xC3", false},   {"\x80", false},         {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},  {"\xED\xA0\x80", false},  {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false},
        {"a\xE2\x82", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8::IsValid(c.text), c.valid) << ::testing::PrintToString(c.text);
}

// The capture sees what stderr would: callers cannot bypass the escaping.
TEST(Log, EveryLevelIsSanitized) {
    std::vector<std::string> lines;
    Log::SetCapture([&](LogLevel, const std::string& l) { lines.push_back(l); });
    Log::Info("a\nb");
    Log::Warning("c\nd");
    Log::Error("e\nf");
    Log::Write(LogLevel::Error, std::string(5000, 'x'));
    // The callback refers to the local vector, so it is removed before the ASSERT below, which can
    // leave the function early.
    Log::SetCapture(nullptr);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a\\nb");
    EXPECT_EQ(lines[1], "c\\nd");
    EXPECT_EQ(lines[2], "e\\nf");
    EXPECT_LT(lines[3].size(), 1100u);
}

}  // namespace
}  // namespace lumo
