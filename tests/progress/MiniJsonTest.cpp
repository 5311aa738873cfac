/*
 * Pins down the JSON reader and writer: which texts are accepted, which type each number gets, and
 * the exact error messages and output. Parse turns text into a JsonValue tree or throws
 * FormatError, TryParse gives an empty optional instead, and Serialize turns a tree back into
 * text. Many tests join the two as a round trip, comparing text where the writer's form is fixed
 * and values where one character can be spelled in several ways. Tables of named cases cover
 * errors and string escapes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "progress/MiniJson.h"

namespace lumo {
namespace {

// Only FormatError is caught; another exception type fails the test. The bracketed result cannot
// be confused with a parser message when a bad input is accepted.
std::string ErrorOf(std::string_view text) {
    try {
        MiniJson::Parse(text);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(parsed)";
}

struct ErrorCase {
    const char* name;
    std::string input;
    std::string message;
};
// Lets GoogleTest print the case name in its output rather than the raw contents of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class MiniJsonErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MiniJsonErrors, MessageAndPosition) {
    EXPECT_EQ(ErrorOf(GetParam().input), GetParam().message) << "input: " << GetParam().input;
    // Each input also goes through TryParse, so both entry points must reject the same texts.
    EXPECT_FALSE(MiniJson::TryParse(GetParam().input).has_value());
}

// Positions start at 0: in {"a":1,} the closing brace is at 7. Where a key or colon is missing at
// the end of the text, the position equals its length, as with 4 for {"a". A bad literal is
// reported at its first letter, and a bad number is quoted whole, without a position. Each
// malformed byte counts as one unit, and in a message it is shown as the replacement character
// U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Parse, MiniJsonErrors,
    ::testing::Values(
        ErrorCase{"Empty", "", "unexpected end"},
        ErrorCase{"OnlyWhite", " \t\n", "unexpected end"},
        ErrorCase{"Trailing", "7 8", "trailing characters at 2"},
        ErrorCase{"TrailingCommaInMap", R"({"a":1,})", "expected key at 7"},
        ErrorCase{"TrailingCommaInList", "[1,]", "unexpected ']' at 3"},
        ErrorCase{"MissingColon", R"({"a" 1})", "expected ':' at 5"},
        ErrorCase{"ColonAtEnd", R"({"a")", "expected ':' at 4"},
        ErrorCase{"KeyNotString", "{1:2}", "expected key at 1"},
        ErrorCase{"OpenMap", "{", "expected key at 1"},
        ErrorCase{"MapWithoutComma", R"({"a":1 "b":2})", "expected ',' or '}' at 7"},
        ErrorCase{"ListWithoutComma", "[1 2]", "expected ',' or ']' at 3"},
        ErrorCase{"ListCut", "[1,", "unexpected end"},
        ErrorCase{"MapCut", R"({"a":1)", "unexpected end"},
        ErrorCase{"BadLiteralTrue", "tru", "expected true at 0"},
        ErrorCase{"BadLiteralNull", "[nul]", "expected null at 1"},
        ErrorCase{"BadLiteralFalse", " falsy", "expected false at 1"},
        ErrorCase{"UnexpectedChar", "@", "unexpected '@' at 0"},
        ErrorCase{"UnterminatedString", R"("abc)", "unterminated string"},
        ErrorCase{"BackslashAtEnd", "\"ab\\", "bad escape"},
        ErrorCase{"UnknownEscape", R"("\x")", "bad escape \\x"},
        ErrorCase{"UnknownEscapeMultibyte", "\"\\\xC3\xA9\"", "bad escape \\\xC3\xA9"},
        ErrorCase{"ShortUnicodeEscape", R"("\u12")", "bad unicode escape"},
        ErrorCase{"NonHexUnicodeEscape", R"("\u12G4")", "bad unicode escape"},
        ErrorCase{"LoneMinus", "-", "bad number -"},
        ErrorCase{"TwoPoints", "1.2.3", "bad number 1.2.3"},
        ErrorCase{"SignInside", "[1-2]", "bad number 1-2"},
        ErrorCase{"EmptyExponent", "1e", "bad number 1e"},
        ErrorCase{"DoubleOverflow", "1e400", "bad number 1e400"},
        // Positions count UTF-16 code units: é is one unit in two bytes, 😀 two units in four.
        ErrorCase{"PositionAfterTwoByteChar", "\"\xC3\xA9\" x", "trailing characters at 4"},
        ErrorCase{"PositionAfterFourByteChar", "\"\xF0\x9F\x98\x80\" x", "trailing characters at 5"},
        ErrorCase{"PositionAfterMalformedByte", "\"\xFF\xFE\" x", "trailing characters at 5"},
        ErrorCase{"UnexpectedMultibyteChar", "[\xE2\x82\xAC]", "unexpected '\xE2\x82\xAC' at 1"},
        ErrorCase{"UnexpectedMalformedByte", "[\xFF]", "unexpected '\xEF\xBF\xBD' at 1"},
        ErrorCase{"UnicodeWhiteThenJunk", "7\xC2\xA0x", "trailing characters at 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MiniJson, NullPointerFails) {
    // ErrorOf cannot be used for this case: it takes a string_view, and building one from a null
    // pointer is undefined.
    const char* none = nullptr;
    EXPECT_THROW(
        {
            try {
                MiniJson::Parse(none);
            } catch (const FormatError& e) {
                EXPECT_STREQ(e.what(), "null json");
                // Thrown again so that the outer EXPECT_THROW still sees the exception after its
                // message has been checked.
                throw;
            }
        },
        FormatError);
    EXPECT_FALSE(MiniJson::TryParse(none).has_value());
}

TEST(MiniJson, Scalars) {
    const JsonValue seven = MiniJson::Parse("  7  ");
    ASSERT_TRUE(seven.IsInt());
    EXPECT_EQ(seven.AsInt(), 7);

    // Without a point or exponent this is an integer, so the minus sign is lost. The double -0.0
    // keeps its sign, as the bit-for-bit test shows.
    const JsonValue minusZero = MiniJson::Parse("-0");
    ASSERT_TRUE(minusZero.IsInt());
    EXPECT_EQ(minusZero.AsInt(), 0);

    // A point or an exponent makes a double, even for a whole value. The last text has neither,
    // but it is 2^63, one more than int64_t can hold, and becomes a double instead of an error.
    for (const char* text : {"1.0", "1e3", "1E3", "-2.5e-3", "1.", "9223372036854775808"}) {
        EXPECT_TRUE(MiniJson::Parse(text).IsDouble()) << text;
    }
    EXPECT_EQ(MiniJson::Parse("1e3").AsDouble(), 1000.0);
    EXPECT_EQ(MiniJson::Parse("9223372036854775808").AsDouble(), 9223372036854775808.0);
    EXPECT_EQ(MiniJson::Parse("-9223372036854775808").AsInt(), std::numeric_limits<int64_t>::min());
    // Too small a number becomes zero, whereas too large a one, such as 1e400, is an error.
    EXPECT_EQ(MiniJson::Parse("1e-400").AsDouble(), 0.0);

    EXPECT_TRUE(MiniJson::Parse("true").AsBool());
    EXPECT_FALSE(MiniJson::Parse("false").AsBool());
    EXPECT_TRUE(MiniJson::Parse("null").IsNull());
}

// The literals are split after \x80 and \xA8 because a hex escape takes in every hex digit that
// follows, and would swallow the 1 or the 2.
TEST(MiniJson, UnicodeWhiteSpaceIsSkipped) {
    // No-break space, ideographic space, line separator.
    const JsonValue v = MiniJson::Parse("\xC2\xA0[\xE3\x80\x80" "1,\xE2\x80\xA8" "2]\xC2\xA0");
    ASSERT_TRUE(v.IsList());
    EXPECT_EQ(v.AsList().size(), 2u);
}

TEST(MiniJson, RepeatedKeyKeepsFirstPlaceAndLastValue) {
    const JsonValue v = MiniJson::Parse(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(v.IsMap());
    ASSERT_EQ(v.AsMap().size(), 2u);
    EXPECT_EQ(v.AsMap().Find("a")->AsInt(), 3);
    // The second "a" replaces the value in place, so it is written before "b" although it was read
    // after it.
    EXPECT_EQ(MiniJson::Serialize(v), R"({"a":3,"b":2})");
}

TEST(MiniJson, MapKeepsInsertionOrder) {
    // The text has no spaces and uses the writer's own number format; otherwise an exact
    // comparison would fail on a correct result.
    const std::string text = R"({"z":1,"a":[true,null,"x"],"m":{"q":-1.5,"b":{}},"e":[]})";
    EXPECT_EQ(MiniJson::Serialize(MiniJson::Parse(text)), text);
}

struct EscapeCase {
    const char* name;
    std::string input;
    std::string expected;  // the string value in UTF-8
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class MiniJsonEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(MiniJsonEscapes, Decode) {
    const JsonValue v = MiniJson::Parse(GetParam().input);
    ASSERT_TRUE(v.IsString());
    EXPECT_EQ(v.AsString(), GetParam().expected);
}

// A high and a low surrogate join into one character: d83d and de00 give U+1F600, four bytes in
// UTF-8. A surrogate without its partner is kept as three bytes (d83d becomes ED A0 BD), which
// strict UTF-8 does not allow, and the character or escape after it is still read normally. The
// Nul case passes a length, since the string would otherwise end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Parse, MiniJsonEscapes,
    ::testing::Values(EscapeCase{"Simple", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
                      EscapeCase{"LatinSmallEAcute", R"("\u00e9")", "\xC3\xA9"},
                      EscapeCase{"UpperCaseHex", R"("\u00C9")", "\xC3\x89"},
                      EscapeCase{"Nul", R"("a\u0000b")", std::string("a\0b", 3)},
                      EscapeCase{"SurrogatePair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
                      EscapeCase{"LoneHighSurrogate", R"("\ud83dx")", "\xED\xA0\xBDx"},
                      EscapeCase{"LoneLowSurrogate", R"("\ude00")", "\xED\xB8\x80"},
                      EscapeCase{"HighThenEscapedNewline", R"("\ud83d\n")", "\xED\xA0\xBD\n"},
                      EscapeCase{"RawControlAndUtf8Kept", "\"a\x01\tb\xC3\xA9\"", "a\x01\tb\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MiniJson, EscapedStringsRoundTrip) {
    for (const char* text : {R"("\ud83dx")", R"("\ude00\ud83d")", R"("a\u0001\u001f\b")"}) {
        const JsonValue v = MiniJson::Parse(text);
        EXPECT_EQ(MiniJson::Parse(MiniJson::Serialize(v)), v) << text;
    }
}

TEST(MiniJson, SerializeStrings) {
    EXPECT_EQ(MiniJson::Serialize(JsonValue("a\bb")), R"("a\u0008b")");
    EXPECT_EQ(MiniJson::Serialize(JsonValue("\t\n\r\"\\")), R"("\t\n\r\"\\")");
    EXPECT_EQ(MiniJson::Serialize(JsonValue("\x1f\f")), R"("\u001f\u000c")");
    // The slash, characters beyond ASCII and 0x7F are written unescaped.
    EXPECT_EQ(MiniJson::Serialize(JsonValue("a/b \xC3\xA9\x7f")), "\"a/b \xC3\xA9\x7f\"");
}

TEST(MiniJson, SerializeScalars) {
    EXPECT_EQ(MiniJson::Serialize(JsonValue()), "null");
    EXPECT_EQ(MiniJson::Serialize(JsonValue(true)), "true");
    EXPECT_EQ(MiniJson::Serialize(JsonValue(int64_t{-42})), "-42");
    EXPECT_EQ(MiniJson::Serialize(JsonValue(std::numeric_limits<int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(MiniJson::Serialize(JsonValue(JsonList{})), "[]");
    EXPECT_EQ(MiniJson::Serialize(JsonValue(JsonMap{})), "{}");
}

TEST(MiniJson, DoublesReadBackBitForBit) {
    // Includes the smallest subnormal (5e-324), the smallest normal and the largest values. Whole
    // numbers such as 1.0, 123.0 and 1e21 are here because their text needs a point or an
    // exponent, or they would read back as integers. The literal 9007199254740993.0 is 2^53 + 1,
    // which a double cannot hold, so the value tested is already rounded to 2^53.
    const double cases[] = {0.1,
                            1.0 / 3.0,
                            1.0,
                            -0.0,
                            123.0,
                            1e16,
                            1e21,
                            5e-324,
                            2.2250738585072014e-308,
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(),
                            9007199254740993.0,
                            0.30000000000000004};
    for (const double d : cases) {
        const std::string text = MiniJson::Serialize(JsonValue(d));
        const JsonValue back = MiniJson::Parse(text);
        ASSERT_TRUE(back.IsDouble()) << text << " must stay a double";
        // Comparing bits catches a lost sign on -0.0, which == would treat as equal to 0.0.
        EXPECT_EQ(std::bit_cast<uint64_t>(back.AsDouble()), std::bit_cast<uint64_t>(d)) << text;
    }
}

TEST(MiniJson, NonFiniteDoublesCannotBeWritten) {
    for (const double d : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        // The value sits inside a list to show that the check also reaches nested values.
        const JsonValue inList(JsonList{JsonValue(d)});
        try {
            MiniJson::Serialize(inList);
            // Reached only if Serialize did not throw, which would otherwise let the test pass
            // unnoticed.
            ADD_FAILURE() << "wrote " << d;
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), "cannot serialize non-finite double");
        }
    }
}

// The writer's "cannot serialize" of a 32-bit integer or float is a compile error here: such
// values cannot enter a tree at all.
static_assert(!std::is_constructible_v<JsonValue, int>);
static_assert(!std::is_constructible_v<JsonValue, float>);
static_assert(!std::is_constructible_v<JsonValue, unsigned>);
static_assert(std::is_constructible_v<JsonValue, int64_t>);
static_assert(std::is_constructible_v<JsonValue, double>);

TEST(MiniJson, NestingLimit) {
    const int depth = MiniJson::MaxDepth;
    const std::string ok = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_TRUE(MiniJson::TryParse(ok).has_value());
    const std::string deep = std::string(depth + 1, '[') + std::string(depth + 1, ']');
    // The message names the first bracket beyond the limit. Counting from 0, that is index
    // MaxDepth; with a limit of 3, the fourth bracket is at 3.
    EXPECT_EQ(ErrorOf(deep), "nesting too deep at " + std::to_string(depth));
    // Far deeper than any stack could take by recursion.
    EXPECT_FALSE(MiniJson::TryParse(std::string(1000000, '{')).has_value());
}

TEST(MiniJson, LargeObjectParsesInOrder) {
    std::string text = "{";
    // Builds {"k0":0,"k1":1,...} in the writer's compact form, with a comma before each entry but
    // the first, so the final check can compare the whole text and with it the order of all keys.
    for (int i = 0; i < 20000; i++) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    const JsonValue v = MiniJson::Parse(text);
    ASSERT_EQ(v.AsMap().size(), 20000u);
    EXPECT_EQ(v.AsMap().Find("k19999")->AsInt(), 19999);
    EXPECT_EQ(MiniJson::Serialize(v), text);
}

}  // namespace
}  // namespace lumo
