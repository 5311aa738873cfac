/*
 * Checks how reward JSON becomes a list of item ids with amounts, in a lenient and a strict way.
 * The server parse drops bad entries with a warning and keeps the good ones, so its table compares
 * the rewards and the exact log lines. The strict parse hands an error text back to its caller and
 * logs nothing. Merge and TryAmount, which set the rules for adding up and for valid amounts, are
 * also tested alone at the limits of a 32-bit int.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/MiniJson.h"
#include "progress/RewardParser.h"
#include "shared/Log.h"

namespace lumo {
namespace {

struct ServerCase {
    const char* name;
    std::string json;
    std::vector<Reward> expected;
    std::vector<std::string> warnings;  // exact lines, in order
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class RewardServer : public ::testing::TestWithParam<ServerCase> {
protected:
    std::vector<std::string> logs;
    void SetUp() override {
        Log::SetCapture([this](LogLevel level, const std::string& line) {
            // The level is checked on every captured line, because the vector below keeps only the
            // text.
            EXPECT_EQ(level, LogLevel::Warning);
            logs.push_back(line);
        });
    }
    void TearDown() override { Log::SetCapture(nullptr); }
};

TEST_P(RewardServer, Parse) {
    EXPECT_EQ(RewardParser::ParseServer(GetParam().json), GetParam().expected) << GetParam().json;
    // Compares the whole list, so an extra, missing or reordered warning fails, and a case with no
    // warnings demands silence.
    EXPECT_EQ(logs, GetParam().warnings);
}

const std::string Overflow = "[Reward] reward overflow for item 1";

// Equal ids add up across list elements: 5 + 7 + 1 + 1 gives the 14 of AliasesIgnoreCase. In
// Overflow 2000000000 + 2000000000 passes 2147483647, so the second amount is dropped with a
// warning, the first stays and emp is still read. Three nested wrappers are followed and a fourth
// is not, without a warning; lists use up levels just as wrappers do.
INSTANTIATE_TEST_SUITE_P(
    ParseServer, RewardServer,
    ::testing::Values(
        ServerCase{"Empty", "", {}, {}},
        ServerCase{"White", " \n\t ", {}, {}},
        // No-break space, ideographic space, line separator: white to the reader too.
        ServerCase{"UnicodeWhite", "\xC2\xA0\xE3\x80\x80\xE2\x80\xA8", {}, {}},
        ServerCase{"MalformedByteIsNotWhite", " \xFF ", {}, {"[Reward] server reward unparsable, skipped"}},
        ServerCase{"Unparsable", "{coin:1}", {}, {"[Reward] server reward unparsable, skipped"}},
        ServerCase{"RewardsWrapper", R"({"rewards":{"coin":100,"100":2}})", {{1, 100}, {100, 2}}, {}},
        ServerCase{"RewardWrapper", R"({"reward":{"emp":1}})", {{100, 1}}, {}},
        ServerCase{"ItemMapWrappers", R"([{"item_map":{"freeze":1}},{"itemMap":{"orbital":2}}])",
                   {{101, 1}, {102, 2}}, {}},
        ServerCase{"FirstWrapperWins", R"({"itemMap":{"emp":9},"rewards":{"coin":1}})", {{1, 1}}, {}},
        ServerCase{"ItemsList",
                   R"({"items":[{"item_id":"emp","item_count":3},{"item_id":101,"item_count":1}]})",
                   {{100, 3}, {101, 1}}, {}},
        ServerCase{"ItemsListSkipsOddElements",
                   R"({"items":[5,{"item_id":1},{"item_id":1.0,"item_count":4},{"item_id":true,"item_count":1}]})",
                   {{1, 4}}, {"[Reward] unregistered reward key skipped: True"}},
        ServerCase{"ItemsThatIsNotAList", R"({"items":{"coin":5},"coin":5})", {}, {}},
        ServerCase{"DoubleIdsReadAsPlainText",
                   R"({"items":[{"item_id":100000.0,"item_count":1},{"item_id":0.0001,"item_count":1},)"
                   R"({"item_id":1e15,"item_count":1},{"item_id":1.5e-5,"item_count":1},)"
                   R"({"item_id":102.0,"item_count":2}]})",
                   {{102, 2}},
                   {"[Reward] invalid reward entry skipped: 100000", "[Reward] unregistered reward key skipped: 0.0001",
                    "[Reward] unregistered reward key skipped: 1E+15",
                    "[Reward] unregistered reward key skipped: 1.5E-05"}},
        ServerCase{"SingleEntry", R"({"item_id":"Gold","item_count":8})", {{1, 8}}, {}},
        ServerCase{"AliasesIgnoreCase", R"([{"coins":5},{"Coins":7},{"CREDIT":1},{"credits":1}])", {{1, 14}}, {}},
        ServerCase{"NumericKeysLikeIntegers", R"({" 100 ":1,"+101":1,"0102":1})", {{100, 1}, {101, 1}, {102, 1}},
                   {}},
        ServerCase{"DoubleAmount", R"({"coin":5.0})", {}, {"[Reward] invalid reward entry skipped: coin"}},
        ServerCase{"StringAmount", R"({"coin":"5"})", {}, {"[Reward] invalid reward entry skipped: coin"}},
        ServerCase{"AmountTooLarge", R"({"coin":2147483648})", {}, {"[Reward] invalid reward entry skipped: coin"}},
        ServerCase{"ZeroAmount", R"({"emp":0})", {}, {"[Reward] invalid reward entry skipped: emp"}},
        ServerCase{"UnknownNumericId", R"({"55":1})", {}, {"[Reward] invalid reward entry skipped: 55"}},
        ServerCase{"UnregisteredKey", R"({"gems":5})", {}, {"[Reward] unregistered reward key skipped: gems"}},
        ServerCase{"DepthLimit", R"({"rewards":{"rewards":{"rewards":{"rewards":{"coin":1}}}}})", {}, {}},
        ServerCase{"DeepestAllowed", R"({"rewards":{"rewards":{"rewards":{"coin":1}}}})", {{1, 1}}, {}},
        ServerCase{"ListsCountAsLevels", R"([[[[{"coin":1}]]]])", {}, {}},
        ServerCase{"Overflow", R"([{"coin":2000000000},{"gold":2000000000},{"emp":1}])", {{1, 2000000000}, {100, 1}},
                   {Overflow}},
        ServerCase{"Scalars", R"([1,"coin",true,null,{}])", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RewardParser, NullText) {
    // A std::string must not be built from a null pointer, so null has to be caught before any
    // conversion and count as no rewards.
    const char* none = nullptr;
    EXPECT_TRUE(RewardParser::ParseServer(none).empty());
}

TEST(RewardParser, Merge) {
    const std::vector<Reward> list = {{1, 5}, {100, 1}};
    // An id already in the list is added to in its place, 1 + 2 = 3 for item 100, while a new id
    // such as 102 goes to the end.
    auto r = RewardParser::Merge(list, {100, 2});
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(r.list, (std::vector<Reward>{{1, 5}, {100, 3}}));
    r = RewardParser::Merge(list, {102, 2});
    EXPECT_EQ(r.list, (std::vector<Reward>{{1, 5}, {100, 1}, {102, 2}}));
    // 5 + 2147483642 is exactly 2147483647, the largest int that fits. One more is an overflow:
    // Merge then returns the list unchanged beside the error, so a caller can report it and go on
    // with the same list.
    r = RewardParser::Merge(list, {1, 2147483642});
    EXPECT_EQ(r.list, (std::vector<Reward>{{1, 2147483647}, {100, 1}}));
    r = RewardParser::Merge(list, {1, 2147483643});
    EXPECT_EQ(r.error, "reward overflow for item 1");
    EXPECT_EQ(r.list, list);
}

TEST(RewardParser, TryAmount) {
    EXPECT_EQ(RewardParser::TryAmount(JsonValue(int64_t{1})), 1);
    EXPECT_EQ(RewardParser::TryAmount(JsonValue(int64_t{2147483647})), 2147483647);
    // Only integers from 1 to 2147483647 are amounts. The whole-numbered double 5.0 is refused as
    // well, so the JSON type counts and not just the value.
    for (const JsonValue& v : {JsonValue(int64_t{0}), JsonValue(int64_t{-1}), JsonValue(int64_t{2147483648}),
                               JsonValue(5.0), JsonValue("5"), JsonValue(true), JsonValue()}) {
        EXPECT_FALSE(RewardParser::TryAmount(v).has_value()) << MiniJson::Serialize(v);
    }
}

struct StrictCase {
    const char* name;
    std::string json;
    bool ok;
    // On failure this holds what was read before the bad entry, so callers have to look at ok and
    // not at whether the list is empty.
    std::vector<Reward> rewards;
    std::string error;
};
void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

class RewardStrict : public ::testing::TestWithParam<StrictCase> {};

TEST_P(RewardStrict, Parse) {
    std::vector<std::string> logs;
    // The capture refers to the local vector, so it is removed again right after the parse, before
    // the vector can go out of scope.
    Log::SetCapture([&](LogLevel, const std::string& line) { logs.push_back(line); });
    const auto r = RewardParser::ParseStrict(MiniJson::Parse(GetParam().json));
    Log::SetCapture(nullptr);
    EXPECT_EQ(r.ok, GetParam().ok);
    EXPECT_EQ(r.rewards, GetParam().rewards);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_TRUE(logs.empty());
}

// Good repeats the same JSON key, and the last value wins: 5, not 15. In Merges "101" and " 101"
// are different JSON keys for one item id, so both reach the parser and add up to 3. Overflow uses
// the same trick with "1" and "01" to push item 1 past the int limit by one.
INSTANTIATE_TEST_SUITE_P(
    ParseStrict, RewardStrict,
    ::testing::Values(
        StrictCase{"Good", R"({"1":10,"100":2,"1":5})", true, {{1, 5}, {100, 2}}, ""},
        StrictCase{"Merges", R"({"101":1," 101":2})", true, {{101, 3}}, ""},
        StrictCase{"EmptyMap", "{}", false, {}, "rewards must be a non-empty object"},
        StrictCase{"NotAMap", "[1]", false, {}, "rewards must be a non-empty object"},
        StrictCase{"AliasIsNotAnId", R"({"abc":1})", false, {}, "unknown item id 'abc'"},
        StrictCase{"UnknownId", R"({"1":3,"55":1})", false, {{1, 3}}, "unknown item id '55'"},
        StrictCase{"BadAmount", R"({"100":1.5})", false, {}, "bad amount for item 100"},
        StrictCase{"Overflow", R"({"1":2147483647,"01":1})", false, {{1, 2147483647}}, "reward overflow for item 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo
