/*
 * Checks how a player's record is written as JSON, read back, mended or refused, and how it moves
 * between the main file, the backup, the temporary file and the kept copies. The format tests call
 * ToJson and FromJson on plain text, while the disk tests drive SaveManager's shared static record
 * against real files. Because that record outlives a call, a test that wants to see what the disk
 * holds calls Stop and then Load. Log lines count as results too: a quiet success is checked by an
 * empty log. The larger suites are tables, with one body run over many rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <functional>
#include <string>

#include "ProgressTestSupport.h"
#include "progress/MiniJson.h"
#include "progress/SaveManager.h"
#include "shared/StorageBackend.h"

namespace lumo {
namespace {

using test::ProgressTest;

// Compared as a whole string, so key order, the lack of spaces and the default values are all
// pinned. Apart from the time, the values are what a new SaveData holds, such as 300 coins and
// items 2,2,1; adding or moving a field means changing this text as well.
const char* const NewRecordJson =
    R"({"version":1,"updatedAtUnixMs":1700000000000,"coins":300,"items":[2,2,1],"upgrades":[0,0,0,0],)"
    R"("level":1,"stars":[],"runsPlayed":0,"endlessBest":0,"sound":true,"music":true,)"
    R"("soundVolume":100,"musicVolume":100,"shake":2,"reduceFlashing":false,"colourVision":0,"textSize":100,)"
    R"("leftHanded":false,"relativeAim":false,"aimSensitivity":100,"vibration":true,"matchDisplayRate":false,)"
    R"("tipsSeen":0,"grantedTransactions":[],"pendingRedeems":[]})";

// Gives every field it sets a value unlike a new record's, so a field that the writer or the
// reader forgets shows up as a difference. The values must also stay within what FromJson accepts,
// for instance upgrades up to 25 and stars up to 3, or clamping would spoil the comparison.
SaveData Busy() {
    SaveData d;
    // Too large for 32 bits, so a reader or writer that narrows the time fails the round trip.
    d.updatedAtUnixMs = 1234567890123;
    d.coins = 4321;
    d.items = {0, 7, 9};
    d.upgrades = {25, 3, 0, 11};
    d.level = 42;
    d.stars = {3, 2, 0, 1};
    d.runsPlayed = 77;
    d.endlessBest = 19;
    d.sound = false;
    d.music = false;
    d.soundVolume = 40;
    d.musicVolume = 0;
    d.shake = SaveData::ShakeLow;
    d.reduceFlashing = true;
    d.colourVision = SaveData::VisionTritanopia;
    d.textSize = 130;
    d.leftHanded = true;
    d.relativeAim = true;
    d.aimSensitivity = 175;
    d.vibration = false;
    d.matchDisplayRate = true;
    d.tipsSeen = 5;
    // The second key holds a two-byte UTF-8 letter, which must pass through without being escaped
    // or replaced.
    d.grantedTransactions = {"tx-1", "tx-\xC3\xA9"};
    // The reward is JSON kept as a string, so its quotes have to be escaped on writing and
    // restored on reading.
    d.pendingRedeems = {{"tx-2", "acct", R"({"coin":5})", 1700000000001}};
    return d;
}

TEST(SaveFormat, NewRecordFileText) {
    SaveData d;
    d.updatedAtUnixMs = 1700000000000;
    // ToJson writes the time it is given; stamping the current time happens in Save.
    EXPECT_EQ(SaveManager::ToJson(d), NewRecordJson);
    const auto back = SaveManager::FromJson(NewRecordJson);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
}

TEST(SaveFormat, EveryFieldRoundTripsInOrder) {
    const SaveData d = Busy();
    const std::string text = SaveManager::ToJson(d);
    // No string in Busy contains a space, so one found here could only come from the formatting.
    EXPECT_EQ(text.find(' '), std::string::npos);
    // Inside the receipt the reward stays a string with escaped quotes, not a nested object, while
    // the time is written as a bare number.
    EXPECT_NE(text.find(R"("pendingRedeems":[{"transactionKey":"tx-2","accountId":"acct",)"
                        R"("rewardJson":"{\"coin\":5}","createdAtUnixMs":1700000000001}])"),
              std::string::npos)
        << text;
    const auto back = SaveManager::FromJson(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
}

// Ledger keys decide whether a gift was granted: they must come back byte for byte, whatever
// bytes the server or the JSON reader put in them, and keys that differ must stay different.
TEST_F(ProgressTest, LedgerKeysComeBackByteForByte) {
    // Half of a surrogate pair is not a character, so what the parser yields for it is taken as it
    // comes; the test asks only that those bytes survive.
    const std::string loneSurrogate = MiniJson::Parse(R"("tx-\ud800")").AsString();
    // Each key is a trap of its own. The FF and FE keys would become equal if bad bytes were
    // swapped for a replacement character. The key with a zero byte needs its length of 8 given,
    // or it would end at "nul". The keys starting with byte 01 imitate the mark of an escaped key:
    // stored as it stands, the second would read back as "A", since %41 is that letter.
    const std::vector<std::string> keys = {
        "plain", "tx-\xC3\xA9", "bad\xFFkey", "bad\xFEkey", loneSurrogate, std::string("nul\0byte", 8),
        "\x01looks-escaped", "\x01%41", "100%", "tab\there", std::string(300, '\x80'),
    };
    for (const std::string& k : keys) SaveManager::MarkTransactionGranted(k);
    // The receipt's key, account and reward carry broken UTF-8 as well, because the escaping has
    // to cover these strings and not just the ledger.
    SaveManager::Data().pendingRedeems = {{"bad\xFFkey", "acct\xC0", "{\"coin\":5,\"note\":\"\xFF\"}", 7}};
    const SaveData before = SaveManager::Data();
    ASSERT_EQ(before.grantedTransactions, keys) << "every key is distinct, none was dropped";
    ASSERT_TRUE(SaveManager::Save("redeem")) << AllLogs();

    const std::string text = ReadFile(Main());
    EXPECT_NE(text.find(R"("plain","tx-)" "\xC3\xA9" R"(",)"), std::string::npos) << "UTF-8 keys are written as they are";
    EXPECT_NE(text.find(R"("\u0001bad%FFkey")"), std::string::npos) << text;

    // Drops the record in memory so that the comparisons below see what was read from the file.
    SaveManager::Stop();
    SaveManager::Load();
    EXPECT_EQ(SaveManager::Data().grantedTransactions, keys);
    EXPECT_EQ(SaveManager::Data().pendingRedeems, before.pendingRedeems);
    for (const std::string& k : keys) EXPECT_TRUE(SaveManager::IsTransactionGranted(k)) << ::testing::PrintToString(k);
    // EF BF BD is the UTF-8 form of the replacement character U+FFFD. A key holding it is a
    // different key, so it must not pass for the one with the raw FF byte.
    EXPECT_FALSE(SaveManager::IsTransactionGranted("bad\xEF\xBF\xBDkey"));
    EXPECT_TRUE(logs.empty()) << AllLogs();
}

// Files written before keys were escaped read exactly as they did.
TEST(SaveFormat, OlderFilesKeepTheirKeys) {
    const auto d = SaveManager::FromJson(R"({"grantedTransactions":["a","b\ufffdc","50%","\u0001x%zz"],)"
                                         R"("pendingRedeems":[{"transactionKey":"a%41","accountId":"","rewardJson":"[]"}]})");
    ASSERT_TRUE(d.has_value());
    // Percent signs are decoded only behind the 01 mark and with two hex digits after them: "50%"
    // has no mark, and "%zz" has the mark but no hex, so both stay. The literal is split before
    // "c" because C++ would otherwise read that letter as part of the hex escape.
    EXPECT_EQ(d->grantedTransactions, (std::vector<std::string>{"a", "b\xEF\xBF\xBD" "c", "50%", "\x01x%zz"}));
    // Without the mark, %41 is plain text and must not turn into "A".
    EXPECT_EQ(d->pendingRedeems.at(0).transactionKey, "a%41");
}

// "e,e,...,e" with n entries.
std::string ListOf(int n, const char* entry) {
    std::string list;
    for (int i = 0; i < n; i++) {
        // The comma goes before each entry but the first, so 3 entries of "2" give "2,2,2" and n =
        // 0 gives an empty string.
        if (i) list += ',';
        list += entry;
    }
    return list;
}

// A text that FromJson must accept, mending it where needed. check looks at the fields the row is
// about; what must hold for any accepted record is tested in the body. The name also ends up in
// the test's name, so it has to be unique and made of letters, digits or underscores.
struct RepairCase {
    const char* name;
    std::string json;
    std::function<void(const SaveData&)> check;
    const char* warning;  // a fragment of an expected log line, or ""
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name with
// it, instead of a dump of the struct's bytes.
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

class SaveRepair : public ProgressTest, public ::testing::WithParamInterface<RepairCase> {};

// Runs one row, then checks what a loaded record guarantees whatever the text said: version 1,
// three items and four upgrades. Code that indexes those lists relies on the fixed sizes.
TEST_P(SaveRepair, Loads) {
    const auto d = SaveManager::FromJson(GetParam().json);
    ASSERT_TRUE(d.has_value()) << AllLogs();
    GetParam().check(*d);
    EXPECT_EQ(d->version, 1);
    EXPECT_EQ(d->items.size(), 3u);
    EXPECT_EQ(d->upgrades.size(), 4u);
    // An empty fragment is a stricter check, not a skipped one: mending has to be silent, so a
    // single log line fails the row.
    if (*GetParam().warning) {
        EXPECT_TRUE(Logged(GetParam().warning)) << AllLogs();
    } else {
        EXPECT_TRUE(logs.empty()) << AllLogs();
    }
}

// Lists are fitted to their size: [9] over the starting items 2,2,1 gives 9,2,1, and [4,5,6,7,8]
// is cut to 4,5,6. Whole numbers move to the nearest allowed value: upgrades to 0..25, stars to
// 0..3, level to 1..101. The level may reach 101 although the campaign has 100 levels, because
// winning the last one moves the record one past it.
INSTANTIATE_TEST_SUITE_P(
    FromJson, SaveRepair,
    ::testing::Values(
        RepairCase{"FiveItemsKeepFirstThree", R"({"items":[4,5,6,7,8]})",
                   [](const SaveData& d) { EXPECT_EQ(d.items, (std::vector<int>{4, 5, 6})); }, ""},
        RepairCase{"OneItemKeepsStartForTheRest", R"({"items":[9]})",
                   [](const SaveData& d) { EXPECT_EQ(d.items, (std::vector<int>{9, 2, 1})); }, ""},
        RepairCase{"TwoUpgradesGetTwoZeros", R"({"upgrades":[3,4]})",
                   [](const SaveData& d) { EXPECT_EQ(d.upgrades, (std::vector<int>{3, 4, 0, 0})); }, ""},
        RepairCase{"UpgradesClamped", R"({"upgrades":[40,-2,25,0,9]})",
                   [](const SaveData& d) { EXPECT_EQ(d.upgrades, (std::vector<int>{25, 0, 25, 0})); }, ""},
        RepairCase{"NegativeLevelBecomesOne", R"({"level":-3})", [](const SaveData& d) { EXPECT_EQ(d.level, 1); },
                   ""},
        RepairCase{"ZeroLevelBecomesOne", R"({"level":0})", [](const SaveData& d) { EXPECT_EQ(d.level, 1); }, ""},
        RepairCase{"NegativeCoinsBecomeZero", R"({"coins":-10})", [](const SaveData& d) { EXPECT_EQ(d.coins, 0); },
                   ""},
        RepairCase{"NegativeItemsBecomeZero", R"({"items":[-1,3,-7]})",
                   [](const SaveData& d) { EXPECT_EQ(d.items, (std::vector<int>{0, 3, 0})); }, ""},
        RepairCase{"VersionForcedToOne", R"({"version":7,"coins":5})",
                   [](const SaveData& d) { EXPECT_EQ(d.coins, 5); }, ""},
        RepairCase{"EmptyObjectIsANewRecord", "{}", [](const SaveData& d) { EXPECT_EQ(d, SaveData{}); }, ""},
        RepairCase{"UnknownKeysIgnored", R"({"gems":5,"coins":12,"nested":{"a":[1,2]}})",
                   [](const SaveData& d) { EXPECT_EQ(d.coins, 12); }, ""},
        RepairCase{"LevelClampedToTheCampaign", R"({"level":1000000})",
                   [](const SaveData& d) { EXPECT_EQ(d.level, 101); }, ""},
        RepairCase{"StarsCutToTheCampaign", R"({"stars":[)" + ListOf(150, "2") + "]}",
                   [](const SaveData& d) { EXPECT_EQ(d.stars, std::vector<int>(100, 2)); }, ""},
        RepairCase{"DuplicateKeyKeepsTheLast", R"({"coins":5,"stars":[1,2],"coins":6,"stars":[3]})",
                   [](const SaveData& d) {
                       // The later value replaces the earlier one completely. Lists are not joined
                       // either: [1,2] followed by [3] leaves [3].
                       EXPECT_EQ(d.coins, 6);
                       EXPECT_EQ(d.stars, std::vector<int>{3});
                   },
                   ""},
        // Numbers past a field's range are clamped where they stand, like negative counts.
        RepairCase{"RunsPastTheIntRange", R"({"runsPlayed":2147483648,"coins":5})",
                   [](const SaveData& d) {
                       // 2147483648 is one past INT_MAX. Narrowed to int first, it would turn
                       // negative and then be clamped to 0, wiping the count, so the clamp has to
                       // work on the wide value.
                       EXPECT_EQ(d.runsPlayed, INT_MAX);
                       // The neighbouring field shows that a clamped number does not stop the rest
                       // from being read.
                       EXPECT_EQ(d.coins, 5);
                   },
                   ""},
        RepairCase{"EndlessBestPastTheIntRange", R"({"endlessBest":9999999999,"level":7})",
                   [](const SaveData& d) {
                       // Cut to 32 bits, 9999999999 would become 1410065407, a wrong score that
                       // looks believable.
                       EXPECT_EQ(d.endlessBest, INT_MAX);
                       EXPECT_EQ(d.level, 7);
                   },
                   ""},
        RepairCase{"NegativeRunsAndBest", R"({"runsPlayed":-4,"endlessBest":-2147483649})",
                   [](const SaveData& d) {
                       // The pair covers an ordinary negative number and one just below INT_MIN,
                       // which would wrap round to the largest int if it were narrowed before the
                       // clamp.
                       EXPECT_EQ(d.runsPlayed, 0);
                       EXPECT_EQ(d.endlessBest, 0);
                   },
                   ""},
        RepairCase{"CoinsPastTheIntRange", R"({"coins":99999999999})",
                   [](const SaveData& d) { EXPECT_EQ(d.coins, INT_MAX); }, ""},
        RepairCase{"CoinsPastTheInt64Range", R"({"coins":123456789012345678901234567890})",
                   [](const SaveData& d) { EXPECT_EQ(d.coins, INT_MAX); }, ""},
        RepairCase{"CoinsFarBelowZero", R"({"coins":-123456789012345678901234567890})",
                   [](const SaveData& d) { EXPECT_EQ(d.coins, 0); }, ""},
        RepairCase{"ItemsAndUpgradesPastTheRange", R"({"items":[4294967296,-4294967296,3],"upgrades":[99999999999,1]})",
                   [](const SaveData& d) {
                       // Both 4294967296 and its negative have 32 low zero bits, so narrowing
                       // would make each of them 0. Clamping the wide value tells them apart: the
                       // first becomes INT_MAX, the second 0.
                       EXPECT_EQ(d.items, (std::vector<int>{INT_MAX, 0, 3}));
                       // An upgrade goes to its own limit of 25 rather than to INT_MAX, and the
                       // two missing entries are filled with 0.
                       EXPECT_EQ(d.upgrades, (std::vector<int>{25, 1, 0, 0}));
                   },
                   ""},
        RepairCase{"TimePastTheInt64Range", R"({"updatedAtUnixMs":9223372036854775808})",
                   [](const SaveData& d) { EXPECT_EQ(d.updatedAtUnixMs, INT64_MAX); }, ""},
        RepairCase{"ReceiptTimePastTheRange", R"({"pendingRedeems":[{"transactionKey":"k","createdAtUnixMs":-99999999999999999999}]})",
                   [](const SaveData& d) {
                       // An ASSERT, because the next line indexes the list. The receipt is
                       // accepted although its account and reward are missing.
                       ASSERT_EQ(d.pendingRedeems.size(), 1u);
                       // Unlike the counts, a receipt's time has no floor at zero, so it stops at
                       // the lowest 64-bit value.
                       EXPECT_EQ(d.pendingRedeems[0].createdAtUnixMs, INT64_MIN);
                   },
                   ""},
        RepairCase{"StarsClampedToThree", R"({"stars":[5,-1,3,2147483648]})",
                   [](const SaveData& d) { EXPECT_EQ(d.stars, (std::vector<int>{3, 0, 3, 3})); }, ""},
        // A file from before the options reads with the game as it played then.
        RepairCase{"OlderFileWithoutOptions",
                   R"({"version":1,"coins":77,"sound":false,"music":true,"grantedTransactions":[],"pendingRedeems":[]})",
                   [](const SaveData& d) {
                       // Starts from a new record and changes just the two values that differ in
                       // the text, so each option missing from the file must come out at its
                       // default.
                       SaveData expected;
                       expected.coins = 77;
                       expected.sound = false;
                       EXPECT_EQ(d, expected);
                   },
                   ""},
        RepairCase{"OptionsOutOfRangeGoToTheNearestOffered",
                   R"({"soundVolume":250,"musicVolume":-4,"shake":9,"colourVision":-1,"textSize":121,"aimSensitivity":5})",
                   [](const SaveData& d) {
                       EXPECT_EQ(d.soundVolume, 100);
                       EXPECT_EQ(d.musicVolume, 0);
                       EXPECT_EQ(d.shake, SaveData::ShakeFull);
                       EXPECT_EQ(d.colourVision, SaveData::VisionStandard);
                       // Text size snaps to an offered step instead of being clamped: 121 is 6
                       // away from 115 and 9 away from 130, so it goes to 115.
                       EXPECT_EQ(d.textSize, 115);
                       EXPECT_EQ(d.aimSensitivity, SaveData::MinSensitivity);
                   },
                   ""},
        RepairCase{"TipsSeenKeepsOnlyTheTipsThereAre", R"({"tipsSeen":1027})",
                   [](const SaveData& d) { EXPECT_EQ(d.tipsSeen, 1027 & SaveData::AllTips); }, ""},
        RepairCase{"TextSizeFarAboveIsTheLargest", R"({"textSize":2147483647})",
                   [](const SaveData& d) { EXPECT_EQ(d.textSize, 130); }, ""},
        RepairCase{"UnknownKeysMayHoldAnything", R"({"future":{"coins":"x","transactionKey":5,"a":[null,1.5,"x",{"level":true}]},"coins":8,"more":null})",
                   [](const SaveData& d) { EXPECT_EQ(d.coins, 8); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// "[[[...0...]]]" nested n deep.
std::string Nested(int n) { return std::string(static_cast<size_t>(n), '[') + "0" + std::string(static_cast<size_t>(n), ']'); }

// Texts that are not a record: each gives nothing, says why, and leaves the loader to the backup.
// A wrong type is never mended into a new-record value: the next save would write that value over
// the player's and push the good backup out.
struct RejectCase {
    const char* name;
    std::string json;
    const char* reason;  // a fragment of the warning after "[Save] parse failed: "
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class SaveReject : public ProgressTest, public ::testing::WithParamInterface<RejectCase> {};

// A refusal gives no record and exactly one warning. The count is an ASSERT because the checks
// after it index logs[0].
TEST_P(SaveReject, GivesNothing) {
    EXPECT_FALSE(SaveManager::FromJson(GetParam().json).has_value());
    ASSERT_EQ(logs.size(), 1u) << AllLogs();
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(logs[0].rfind("[Save] parse failed: ", 0), 0u) << logs[0];
    EXPECT_NE(logs[0].find(GetParam().reason), std::string::npos) << logs[0];
}

// Whole numbers out of range are clamped, but a wrong type, a null or a fraction refuses the whole
// text, even 3.0. List entries are reported with [] after the field's name, and they are checked
// past the part that is kept: the 121st star is cut anyway, yet its type still counts. In the
// nesting rows the record's own object is one level, so 64 lists inside it make 65, one too many.
// The row with 100000 lists needs a reader that stops by counting, not by running out of stack.
INSTANTIATE_TEST_SUITE_P(
    FromJson, SaveReject,
    ::testing::Values(
        RejectCase{"Empty", "", "no text"},
        RejectCase{"NotJson", "not json", "syntax error"},
        RejectCase{"Truncated", R"({"coins":1)", "syntax error"},
        RejectCase{"TrailingText", R"({"coins":1} {})", "syntax error"},
        RejectCase{"AList", "[1,2]", "the text is a list, not an object"},
        RejectCase{"Null", "null", "the text is null, not an object"},
        RejectCase{"AString", R"("x")", "the text is a string"},
        RejectCase{"WrongTypedField", R"({"coins":"abc","level":50})", "field 'coins' is a string, not an integer"},
        RejectCase{"NullField", R"({"coins":5,"music":null})", "field 'music' is null, not a boolean"},
        RejectCase{"NullList", R"({"stars":null})", "field 'stars' is null, not a list"},
        RejectCase{"NumberForABoolean", R"({"sound":1})", "field 'sound' is a number, not a boolean"},
        RejectCase{"FractionForAVolume", R"({"soundVolume":0.5})", "field 'soundVolume' is 0.5, not an integer"},
        RejectCase{"StringForAnOption", R"({"shake":"low"})", "field 'shake' is a string, not an integer"},
        RejectCase{"Fraction", R"({"coins":12.5})", "field 'coins' is 12.5, not an integer in"},
        RejectCase{"FractionPastTheRange", R"({"coins":1.5e12})", "field 'coins' is 1.5e12, not an integer"},
        RejectCase{"WholeFraction", R"({"runsPlayed":3.0})", "field 'runsPlayed' is 3.0, not an integer"},
        RejectCase{"CreditsAFraction", R"({"coins":1.5,"level":40})", "field 'coins' is 1.5, not an integer"},
        RejectCase{"HugeNumberInAField", R"({"coins":1e400})", "number overflow"},
        RejectCase{"HugeNumberAnywhere", R"({"coins":1,"future":[1e400]})", "number overflow"},
        RejectCase{"WrongTypedItemEntry", R"({"items":[1,"x",2]})", "field 'items[]' is a string, not an integer"},
        RejectCase{"WrongTypedStarPastTheKeptOnes", R"({"stars":[)" + ListOf(120, "1") + R"(,true]})", "field 'stars[]' is a boolean"},
        RejectCase{"ListInsideAList", R"({"upgrades":[1,[2]]})", "field 'upgrades[]' is a list, not an integer"},
        RejectCase{"ObjectForAList", R"({"items":{"a":1}})", "field 'items' is an object, not a list"},
        RejectCase{"NumberForAList", R"({"upgrades":7})", "field 'upgrades' is a number, not a list"},
        RejectCase{"LedgerEntryNotAString", R"({"grantedTransactions":["a",3]})", "field 'grantedTransactions[]' is a number"},
        RejectCase{"ReceiptNotAnObject", R"({"pendingRedeems":[5]})", "field 'pendingRedeems[]' is a number, not an object"},
        RejectCase{"ReceiptFieldNull", R"({"pendingRedeems":[{"transactionKey":"k","accountId":null}]})", "field 'accountId' is null, not a string"},
        RejectCase{"ReceiptTimeNotANumber", R"({"pendingRedeems":[{"createdAtUnixMs":"x"}]})", "field 'createdAtUnixMs' is a string"},
        RejectCase{"RawBytesThatAreNotUtf8", "{\"grantedTransactions\":[\"bad\xFF\"]}", "UTF-8"},
        RejectCase{"NestedInAnUnknownKey", R"({"x":)" + Nested(64) + R"(,"coins":5})", "nested deeper than 64 levels"},
        RejectCase{"NestedDeepEnoughToOverflowAStack", R"({"x":)" + Nested(100000) + R"(,"coins":5})", "nested deeper"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFormat, NestingUpToTheBoundIsARecord) {
    // The outer object takes one of the allowed levels, which leaves MaxDepth - 1 for the lists;
    // this text lands exactly on the bound.
    const auto d = SaveManager::FromJson(R"({"x":)" + Nested(SaveManager::MaxDepth - 1) + R"(,"coins":5})");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->coins, 5);
}

TEST_F(ProgressTest, RecordWin) {
    // Called for its side effect: the first use of Data loads the record that RecordWin then
    // changes.
    SaveManager::Data();
    SaveManager::RecordWin(3, 2);
    // Stars for level n sit at index n - 1, so winning level 3 first fills levels 1 and 2 with 0.
    // The level moves to the one after the win.
    EXPECT_EQ(SaveManager::Data().stars, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(SaveManager::Data().level, 4);

    // A worse result on a level already won lowers neither the stars nor the level.
    SaveManager::RecordWin(3, 1);
    EXPECT_EQ(SaveManager::Data().stars, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(SaveManager::Data().level, 4);

    SaveManager::RecordWin(1, 3);  // an old level does not move the campaign back
    EXPECT_EQ(SaveManager::Data().stars, (std::vector<int>{3, 0, 2}));
    EXPECT_EQ(SaveManager::Data().level, 4);

    SaveManager::RecordWin(100, 3);
    // The last campaign level still moves the record on, to 101, which stands for a finished
    // campaign.
    EXPECT_EQ(SaveManager::Data().level, 101);
    EXPECT_EQ(SaveManager::Data().stars.size(), 100u);
    // 3 + 0 + 2 from the first three levels and 3 from level 100 make 8; the padding adds nothing.
    EXPECT_EQ(SaveManager::Data().TotalStars(), 8);
}

TEST_F(ProgressTest, RecordWinOutsideTheCampaignIsIgnored) {
    const SaveData before = SaveManager::Data();
    // 101 is a valid value for the record's level but not a level that can be won. The huge number
    // must be refused before the star list is padded, or the list would grow to two billion
    // entries.
    for (const int level : {0, -5, 101, 2000000000}) SaveManager::RecordWin(level, 3);
    EXPECT_EQ(SaveManager::Data(), before);
    EXPECT_TRUE(Logged("[Save] win of level 0 ignored"));
}

TEST_F(ProgressTest, LedgerKeepsTheNewest500) {
    for (int i = 0; i < 503; i++) SaveManager::MarkTransactionGranted("key" + std::to_string(i));
    // Marking keys does not trim the ledger; the limit is applied on saving, so until then the
    // list may be longer than 500.
    EXPECT_EQ(SaveManager::Data().grantedTransactions.size(), 503u);
    ASSERT_TRUE(SaveManager::Save("redeem"));
    const auto& keys = SaveManager::Data().grantedTransactions;
    ASSERT_EQ(keys.size(), 500u);
    // Trimming takes the oldest from the front: 503 keys lose key0, key1 and key2.
    EXPECT_EQ(keys.front(), "key3");
    EXPECT_EQ(keys.back(), "key502");
    // Once trimmed, a key counts as not granted, so the ledger guards against a repeat only within
    // its newest 500.
    EXPECT_FALSE(SaveManager::IsTransactionGranted("key2"));
    EXPECT_TRUE(SaveManager::IsTransactionGranted("key3"));

    SaveManager::Stop();
    SaveManager::Load();
    EXPECT_EQ(SaveManager::Data().grantedTransactions, keys);
}

TEST_F(ProgressTest, LedgerIgnoresEmptyAndRepeatedKeys) {
    // An empty key is not stored, and asking for it below answers false.
    SaveManager::MarkTransactionGranted("");
    SaveManager::MarkTransactionGranted("a");
    SaveManager::MarkTransactionGranted("b");
    SaveManager::MarkTransactionGranted("a");
    // The repeated "a" neither adds an entry nor moves to the end. Position matters, since
    // trimming goes by age.
    EXPECT_EQ(SaveManager::Data().grantedTransactions, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(SaveManager::IsTransactionGranted(""));
}

TEST_F(ProgressTest, FirstSaveWithoutBackupSecondWithIt) {
    int saved = 0;
    std::string reason;
    SaveManager::Saved.Add([&](const std::string& r) {
        saved++;
        reason = r;
    });
    SaveManager::Data().coins = 11;
    ASSERT_TRUE(SaveManager::Save("first"));
    EXPECT_TRUE(std::filesystem::exists(Main()));
    // With no former main file there is nothing to rotate, so the first save leaves no backup.
    EXPECT_FALSE(std::filesystem::exists(Backup()));
    // The temporary file must be gone after a successful save, since what was written there has
    // become the main file.
    EXPECT_FALSE(std::filesystem::exists(Temp()));
    const std::string first = ReadFile(Main());
    EXPECT_NE(first.find("\"coins\":11"), std::string::npos);
    // Save stamps the record with the current time itself. The check needs a system clock that is
    // past this fixed moment.
    EXPECT_GT(SaveManager::Data().updatedAtUnixMs, 1700000000000);

    SaveManager::Data().coins = 22;
    ASSERT_TRUE(SaveManager::Save("second"));
    // The backup is the former main file byte for byte, not the record written anew.
    EXPECT_EQ(ReadFile(Backup()), first);
    EXPECT_NE(ReadFile(Main()).find("\"coins\":22"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Temp()));
    // One event for each successful save, carrying the reason given to Save.
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(reason, "second");
}

TEST_F(ProgressTest, SaveBeforeLoadDoesNothing) {
    // Save does not load by itself. With no record loaded it reports failure and leaves the disk
    // alone, so defaults cannot land on a player's file.
    EXPECT_FALSE(SaveManager::Save("x"));
    EXPECT_FALSE(SaveManager::IsLoaded());
    EXPECT_FALSE(std::filesystem::exists(Main()));
}

TEST_F(ProgressTest, DataFolderIsCreatedWhenMissing) {
    // Neither "a" nor "b" exists, so the parent folder has to be created before the inner one.
    const auto nested = dir / "a" / "b";
    // The last argument makes setenv replace the value already there. It has to run before Data,
    // which loads from the folder in force at that moment.
    setenv("LUMO_DATA_DIR", nested.c_str(), 1);
    SaveManager::Data();
    ASSERT_TRUE(SaveManager::Save("x")) << AllLogs();
    EXPECT_TRUE(std::filesystem::exists(nested / SaveManager::FileName));
}

TEST_F(ProgressTest, EnvironmentOverridesTheApplicationFolder) {
    Storage::SetDataFolder((dir / "app").string());
    EXPECT_EQ(SaveManager::PathMain(), (dir / SaveManager::FileName).string());
    // The path is worked out on each call and not cached, so removing the variable takes effect at
    // once and the folder set by the application applies.
    unsetenv("LUMO_DATA_DIR");
    EXPECT_EQ(SaveManager::PathMain(), (dir / "app" / SaveManager::FileName).string());
    EXPECT_EQ(SaveManager::PathBackup(), SaveManager::PathMain() + ".bak");
    EXPECT_EQ(SaveManager::PathTemp(), SaveManager::PathMain() + ".tmp");
}

// The file system as POSIX has it, except that chosen files cannot be opened for reading, as
// with a permission the game lacks (root reads everything, so the seam stands in for it).
class Unreadable : public Storage::Backend {
public:
    // Matched as exact strings, so an entry must be spelled the way SaveManager spells the path.
    std::vector<std::string> paths;

    // Passed through, so a listed file is still seen to exist. That is what separates a file that
    // cannot be read from one that is missing.
    int Stat(const std::string& p, bool* d) override { return P().Stat(p, d); }
    int MakeFolder(const std::string& p) override { return P().MakeFolder(p); }
    int Open(const std::string& p, Mode m) override {
        // Only opening for reading is refused. Writes, renames and unlinks still reach the disk,
        // so a SaveManager that replaced an unreadable file would succeed here and be caught by
        // the checks.
        if (m == Mode::Read && std::find(paths.begin(), paths.end(), p) != paths.end()) {
            // Callers learn the cause from errno, as with the POSIX call; this value is what puts
            // "Permission denied" into the log.
            errno = EACCES;
            return -1;
        }
        return P().Open(p, m);
    }
    ssize_t Read(int fd, char* b, size_t n) override { return P().Read(fd, b, n); }
    ssize_t Write(int fd, const char* b, size_t n) override { return P().Write(fd, b, n); }
    int Sync(int fd) override { return P().Sync(fd); }
    int Close(int fd) override { return P().Close(fd); }
    int Rename(const std::string& a, const std::string& b) override { return P().Rename(a, b); }
    int Link(const std::string& a, const std::string& b) override { return P().Link(a, b); }
    int Unlink(const std::string& p) override { return P().Unlink(p); }

private:
    static Backend& P() { return Storage::PosixBackend(); }
};

// What lies at the main or the backup path before the game starts.
struct Disk {
    // NoRead is a real file whose opening is refused, and Folder is a directory in the file's
    // place: two ways for something to be there and yet not be readable.
    enum Kind { None, Text, NoRead, Folder } kind = None;
    std::string text;
};
Disk Txt(std::string text) { return {Disk::Text, std::move(text)}; }
const Disk NoFile{Disk::None, {}};
const Disk NoRead{Disk::NoRead, R"({"coins":9})"};  // intact, newer, and not readable by the game
const Disk AFolder{Disk::Folder, {}};
// Coins tell the copies apart: rows give the main file 1 and the backup 2, so the loaded count
// shows the source. The unreadable file holds 9, a number that no row expects.
const Disk GoodBackup = Txt(R"({"coins":2})");

// Which copy the load must end up with; New means that neither file gave a record.
enum class Copy { Main, Backup, New };
// What is at a path after one save: nothing, what was there before, or the record just saved.
enum class After { Nothing, Same, Saved, FormerMain };

// A row describes both paths before the start, the copy that loads, whether a save succeeds and
// what each path holds after it. The two After values are what protect the player's data: they say
// which file may be replaced and which must stay.
struct LoaderCase {
    const char* name;
    Disk main, backup;
    Copy loads;
    bool saves;
    After mainAfter, backupAfter;
    const char* log;  // a fragment of an expected line, or "" for none at all
};
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

// Puts what a case names at a path.
class DiskTest : public ProgressTest {
protected:
    Unreadable unreadable;

    void Put(const std::filesystem::path& p, const Disk& disk) {
        if (disk.kind == Disk::Folder) std::filesystem::create_directory(p);
        if (disk.kind == Disk::Text || disk.kind == Disk::NoRead) WriteFile(p, disk.text);
        // The file is written first and then listed, so its content is really on disk and the test
        // can check that it was left unchanged.
        if (disk.kind == Disk::NoRead) unreadable.paths.push_back(p.string());
        Storage::SetBackend(&unreadable);
    }
};

class SaveLoader : public DiskTest, public ::testing::WithParamInterface<LoaderCase> {
protected:
    // before is what lay at this same path, while main is what lay at the main path. The backup's
    // check needs both, since after a rotation it must hold the main file's old text.
    void Expect(const std::filesystem::path& p, After after, const Disk& before, const Disk& main) {
        const std::string what = p.filename().string();
        switch (after) {
            case After::Nothing:
                EXPECT_FALSE(std::filesystem::exists(p)) << what;
                break;
            case After::Same:
                // A folder has no text to compare, so it is enough that it is still a folder.
                if (before.kind == Disk::Folder) EXPECT_TRUE(std::filesystem::is_directory(p)) << what;
                else EXPECT_EQ(ReadFile(p), before.text) << what << " must be left as it was";
                break;
            case After::FormerMain:
                EXPECT_EQ(ReadFile(p), main.text) << what << " must hold the former main file";
                break;
            case After::Saved: {
                Storage::SetBackend(nullptr);
                const auto d = SaveManager::FromJson(ReadFile(p));
                Storage::SetBackend(&unreadable);
                ASSERT_TRUE(d.has_value()) << what;
                EXPECT_EQ(d->coins, 777) << what;
                // Matters for the row with two million stars: a save that kept the uncut list
                // would pass the coins check but leave a file of megabytes.
                EXPECT_LT(std::filesystem::file_size(p), 1000u) << what << ": a record is small once migrated";
                break;
            }
        }
    }
};

// A file's content or an obstacle -> which copy loads -> what Save returns -> what is on disk
// afterwards -> what the next start loads.
TEST_P(SaveLoader, LoadSaveAndStartAgain) {
    const LoaderCase& c = GetParam();
    Put(Main(), c.main);
    Put(Backup(), c.backup);
    Storage::SetBackend(&unreadable);

    SaveManager::Load();
    const int coins = SaveManager::Data().coins;
    // Turns the expected source into the coins that mark it; a new record shows StartCoins.
    const int expected = c.loads == Copy::Main ? 1 : c.loads == Copy::Backup ? 2 : SaveData::StartCoins;
    EXPECT_EQ(coins, expected) << AllLogs();
    EXPECT_LE(SaveManager::Data().stars.size(), 100u);
    EXPECT_LE(SaveManager::Data().level, 101);

    // 777 appears in no starting file, so finding it on disk or after the next start proves that
    // it came from this save.
    SaveManager::Data().coins = 777;
    EXPECT_EQ(SaveManager::Save("settings"), c.saves) << AllLogs();
    if (*c.log) {
        EXPECT_TRUE(Logged(c.log)) << AllLogs();
    } else {
        EXPECT_TRUE(logs.empty()) << AllLogs();
    }
    Expect(Main(), c.mainAfter, c.main, c.main);
    Expect(Backup(), c.backupAfter, c.backup, c.main);
    // Checked for failed saves too: no outcome may leave the temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(Temp()));

    SaveManager::Stop();
    // Leaves only the second start's lines to be printed if the next check fails.
    logs.clear();
    SaveManager::Load();
    // A successful save must be found again whichever file it went to. After a refused save the
    // next start has to load the same thing as the first one did.
    EXPECT_EQ(SaveManager::Data().coins, c.saves ? 777 : expected) << "the next start\n" << AllLogs();
}

// About 4 million bytes, which is below the size limit, so the text is read as a record and then
// cut to 100 stars and level 101.
const std::string HugeStars = R"({"coins":1,"level":1000000,"stars":[)" + ListOf(2000000, "3") + "]}";

// The rows follow a few rules. A good main file becomes the backup when a save replaces it. A
// damaged main file is replaced while the backup stays as it was, so bad text does not push out a
// good copy. An unreadable main file is left alone and the run saves to the backup instead. If
// neither can be read, Save returns false and both stay.
INSTANTIATE_TEST_SUITE_P(
    Load, SaveLoader,
    ::testing::Values(
        LoaderCase{"GoodMain", Txt(R"({"coins":1})"), GoodBackup, Copy::Main, true, After::Saved, After::FormerMain, ""},
        LoaderCase{"NothingAtAll", NoFile, NoFile, Copy::New, true, After::Saved, After::Nothing, ""},
        LoaderCase{"OnlyABackup", NoFile, GoodBackup, Copy::Backup, true, After::Saved, After::Same, ""},
        LoaderCase{"TruncatedMain", Txt(R"({"coins":1,"ite)"), GoodBackup, Copy::Backup, true, After::Saved,
                   After::Same, "[Save] the main file is damaged; loaded the backup"},
        LoaderCase{"EmptyMain", Txt(""), GoodBackup, Copy::Backup, true, After::Saved, After::Same,
                   "[Save] parse failed: no text"},
        LoaderCase{"DeeplyNestedMain", Txt(R"({"x":)" + Nested(90000) + R"(,"coins":1})"), GoodBackup, Copy::Backup,
                   true, After::Saved, After::Same, "nested deeper than 64 levels"},
        LoaderCase{"WrongTypedField", Txt(R"({"coins":"abc","level":50})"), GoodBackup, Copy::Backup, true,
                   After::Saved, After::Same, "field 'coins' is a string, not an integer"},
        LoaderCase{"NullField", Txt(R"({"coins":1,"sound":null})"), GoodBackup, Copy::Backup, true, After::Saved,
                   After::Same, "field 'sound' is null"},
        LoaderCase{"WrongTypedItemEntry", Txt(R"({"coins":1,"items":[1,"two",3]})"), GoodBackup, Copy::Backup, true,
                   After::Saved, After::Same, "field 'items[]' is a string"},
        LoaderCase{"HugeNumber", Txt(R"({"coins":1,"x":1e400})"), GoodBackup, Copy::Backup, true, After::Saved,
                   After::Same, "number overflow"},
        LoaderCase{"HugeStarsListIsCut", Txt(HugeStars), GoodBackup, Copy::Main, true, After::Saved, After::FormerMain,
                   ""},
        LoaderCase{"LedgerKeyWithRawBytes", Txt("{\"coins\":1,\"grantedTransactions\":[\"k\xFF\"]}"), GoodBackup,
                   Copy::Backup, true, After::Saved, After::Same, "UTF-8"},
        LoaderCase{"LedgerKeyEscaped", Txt(R"({"coins":1,"grantedTransactions":["\u0001k%FF"]})"), GoodBackup,
                   Copy::Main, true, After::Saved, After::FormerMain, ""},
        LoaderCase{"UnreadableMain", NoRead, GoodBackup, Copy::Backup, true, After::Same, After::Saved,
                   "[Save] the main file could not be read and is left untouched; loaded the backup, and this run "
                   "saves to the backup"},
        LoaderCase{"UnreadableMainNoBackup", NoRead, NoFile, Copy::New, true, After::Same, After::Saved,
                   "Permission denied"},
        LoaderCase{"MainIsAFolder", AFolder, GoodBackup, Copy::Backup, true, After::Same, After::Saved,
                   "[Save] read failed "},
        LoaderCase{"NeitherReadable", NoRead, NoRead, Copy::New, false, After::Same, After::Same,
                   "[Save] write failed: neither the main file nor the backup could be read"},
        LoaderCase{"DamagedMainUnreadableBackup", Txt("garbage"), NoRead, Copy::New, true, After::Saved, After::Same,
                   "[Save] the main file is damaged; loaded a new record"},
        LoaderCase{"NoMainUnreadableBackup", NoFile, NoRead, Copy::New, true, After::Saved, After::Same,
                   "Permission denied"},
        LoaderCase{"BothDamaged", Txt("garbage"), Txt("[]"), Copy::New, true, After::Saved, After::Same,
                   "[Save] parse failed: the text is a list"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that is not a record is never written over before a copy of it is kept under a name of
// its own, so a person can recover what was there.
struct KeepCase {
    const char* name;
    Disk main, backup;
    Copy loads;
    std::vector<std::string> kept;  // texts of the kept copies, newest first
    const char* log;
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class SaveKeepsDamaged : public DiskTest, public ::testing::WithParamInterface<KeepCase> {};

// Past the size a save may hold, and still a record by its text.
const std::string Oversized = R"({"coins":1,"note":")" + std::string(SaveManager::MaxFileBytes, 'x') + R"("})";

TEST_P(SaveKeepsDamaged, BeforeAnythingIsWrittenOverIt) {
    const KeepCase& c = GetParam();
    Put(Main(), c.main);
    Put(Backup(), c.backup);
    SaveManager::Load();
    const int expected = c.loads == Copy::Main ? 1 : c.loads == Copy::Backup ? 2 : SaveData::StartCoins;
    EXPECT_EQ(SaveManager::Data().coins, expected) << AllLogs();
    SaveManager::Data().coins = 777;
    ASSERT_TRUE(SaveManager::Save("a")) << AllLogs();
    // The second save matters for a damaged backup: the first leaves it in place, and this one
    // rotates the new main file over it, so its copy must exist by then.
    ASSERT_TRUE(SaveManager::Save("b")) << AllLogs();
    if (*c.log) {
        EXPECT_TRUE(Logged(c.log)) << AllLogs();
    }
    for (size_t i = 0; i < c.kept.size(); i++) {
        // Kept copies are numbered from 1, the newest, while the list counts from 0.
        const auto path = SaveManager::PathKept(static_cast<int>(i) + 1);
        ASSERT_TRUE(std::filesystem::exists(path)) << path << "\n" << AllLogs();
        // Compared with == inside EXPECT_TRUE, so a mismatch prints the path and not the texts,
        // one of which is over 8388608 bytes long.
        EXPECT_TRUE(ReadFile(path) == c.kept[i]) << path;
    }
    // The next number must be free: two saves after one damaged file still make a single copy of
    // it.
    EXPECT_FALSE(std::filesystem::exists(SaveManager::PathKept(static_cast<int>(c.kept.size()) + 1)));
}

// With both files damaged, the main file's text takes number 1 and the backup's number 2. An
// unreadable backup yields no copy, and good files yield none either. The oversized main file is
// valid JSON but is refused for its size, so it is treated as damaged and kept.
INSTANTIATE_TEST_SUITE_P(
    Load, SaveKeepsDamaged,
    ::testing::Values(
        KeepCase{"FractionInTheMainNoBackup", Txt(R"({"coins":1.5,"level":40})"), NoFile, Copy::New,
                 {R"({"coins":1.5,"level":40})"}, "[Save] kept a copy of "},
        KeepCase{"DamagedMainUnreadableBackup", Txt("garbage"), NoRead, Copy::New, {"garbage"}, "[Save] kept a copy of "},
        KeepCase{"BothDamaged", Txt("garbage"), Txt("[]"), Copy::New, {"garbage", "[]"}, "[Save] kept a copy of "},
        KeepCase{"NoMainDamagedBackup", NoFile, Txt(R"({"coins":"x"})"), Copy::New, {R"({"coins":"x"})"},
                 "[Save] kept a copy of "},
        KeepCase{"DamagedMainGoodBackup", Txt(R"({"coins":1,"ite)"), GoodBackup, Copy::Backup, {R"({"coins":1,"ite)"},
                 "[Save] kept a copy of "},
        KeepCase{"OversizedMain", Txt(Oversized), GoodBackup, Copy::Backup, {Oversized}, "over the 8388608 bytes"},
        KeepCase{"GoodFilesKeepNothing", Txt(R"({"coins":1})"), GoodBackup, Copy::Main, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressTest, KeepsTheLastThreeDamagedFiles) {
    // Four rounds for three places, so the first damaged text has to fall off the end.
    for (int round = 1; round <= 4; round++) {
        std::filesystem::remove(Backup());
        WriteFile(Main(), "damaged " + std::to_string(round));
        // Without Stop the record of the previous round would still be loaded, and the new damaged
        // file has to be met by a fresh Load.
        SaveManager::Stop();
        SaveManager::Load();
        ASSERT_TRUE(SaveManager::Save("round")) << AllLogs();
    }
    // Each new copy takes number 1 and moves the others up, so after four rounds the order is 4,
    // 3, 2 and text 1 is gone.
    EXPECT_EQ(ReadFile(SaveManager::PathKept(1)), "damaged 4");
    EXPECT_EQ(ReadFile(SaveManager::PathKept(2)), "damaged 3");
    EXPECT_EQ(ReadFile(SaveManager::PathKept(3)), "damaged 2");
    EXPECT_FALSE(std::filesystem::exists(SaveManager::PathKept(4)));
}

// When the copy cannot be made, the damaged file is left alone and this run saves elsewhere.
TEST_F(ProgressTest, ADamagedFileThatCannotBeKeptIsNotWrittenOver) {
    const struct {
        const char* backup;
        bool saves;
    } cases[] = {{R"({"coins":2})", true}, {nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backup ? "with a backup" : "without a backup");
        // Forgets the previous round's record before the files are swapped, so that Load starts
        // from what this round puts on disk.
        SaveManager::Stop();
        std::filesystem::remove(Backup());
        WriteFile(Main(), "garbage");
        if (c.backup) WriteFile(Backup(), c.backup);
        const std::filesystem::path oldest = SaveManager::PathKept(SaveManager::KeptCopies);
        // The folder has an entry in it, so neither a rename nor an unlink can remove it from the
        // oldest copy's place. The rotation fails, and with it the keeping of a copy.
        std::filesystem::create_directories(oldest / "x");  // in the way of the rotation
        SaveManager::Load();
        EXPECT_TRUE(Logged("[Save] could not keep a copy of ")) << AllLogs();
        SaveManager::Data().coins = 777;
        EXPECT_EQ(SaveManager::Save("a"), c.saves) << AllLogs();
        // With no copy made, the damaged text exists nowhere else, so the save must go to the
        // backup path even when no backup was there.
        EXPECT_EQ(ReadFile(Main()), "garbage");
        if (c.saves) {
            EXPECT_NE(ReadFile(Backup()).find("\"coins\":777"), std::string::npos);
        }
        // Clears the obstacle, so the next round sets up its own.
        std::filesystem::remove_all(oldest);
    }
}

TEST_F(ProgressTest, ARecordPastTheSizeLimitIsNotWritten) {
    SaveManager::Load();
    ASSERT_TRUE(SaveManager::Save("first"));
    const std::string before = ReadFile(Main());
    // The key alone is as long as the limit, so the record with its other fields is certain to be
    // over it.
    SaveManager::Data().grantedTransactions = {std::string(SaveManager::MaxFileBytes, 'k')};
    EXPECT_FALSE(SaveManager::Save("big"));
    EXPECT_TRUE(Logged("[Save] write failed: the record is ")) << AllLogs();
    // The refusal must come before any file is touched: the main file still holds the first save.
    EXPECT_EQ(ReadFile(Main()), before);
    SaveManager::Data().grantedTransactions.clear();
    // A refused save is not final; once the record is small enough, the next one succeeds.
    EXPECT_TRUE(SaveManager::Save("small"));
}

// A damaged main file is replaced once without touching the backup; from then on saves rotate.
TEST_F(ProgressTest, DamagedMainIsReplacedOnceThenSavesRotate) {
    WriteFile(Main(), "garbage");
    WriteFile(Backup(), R"({"coins":2})");
    SaveManager::Load();
    ASSERT_TRUE(SaveManager::Save("a"));
    // The first save must not rotate, because that would put the garbage over the one good copy.
    EXPECT_EQ(ReadFile(Backup()), R"({"coins":2})");
    const std::string first = ReadFile(Main());
    ASSERT_TRUE(SaveManager::Save("b"));
    // The main file is now one that SaveManager wrote, so normal rotation applies again and it
    // becomes the backup.
    EXPECT_EQ(ReadFile(Backup()), first);
}

// The temporary file is never read: a crash may have left half of it.
TEST_F(ProgressTest, TempIsNeverRead) {
    WriteFile(Temp(), R"({"coins":3})");
    SaveManager::Load();
    // The temporary file holds a valid record with 3 coins, so getting the starting amount shows
    // that even a readable one is ignored.
    EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins);
    EXPECT_TRUE(logs.empty()) << AllLogs();
}

TEST_F(ProgressTest, DataReferenceSurvivesReplacement) {
    // The reference is taken before the replacements. ReplaceAll has to assign into the same
    // object, or code holding on to Data's result would keep looking at an old record.
    SaveData& d = SaveManager::Data();
    SaveData next;
    next.coins = 999;
    next.level = -4;
    int replaced = 0;
    SaveManager::Replaced.Add([&] { replaced++; });
    // The last argument decides whether the record is also written: with false the main file does
    // not appear, with true it does. The Replaced event comes both times.
    SaveManager::ReplaceAll(next, "cloud_apply", false);
    EXPECT_EQ(d.coins, 999);
    // A record handed in from outside passes through the same mending as one read from a file, so
    // -4 becomes 1.
    EXPECT_EQ(d.level, 1);  // migrated
    EXPECT_EQ(replaced, 1);
    EXPECT_FALSE(std::filesystem::exists(Main()));

    SaveManager::ReplaceAll(next, "cloud_apply", true);
    EXPECT_TRUE(std::filesystem::exists(Main()));
    EXPECT_EQ(replaced, 2);
}

TEST_F(ProgressTest, ResetLocalKeepsOnlyPendingReceipts) {
    SaveManager::Data() = Busy();
    std::vector<std::string> reasons;
    SaveManager::Saved.Add([&](const std::string& r) { reasons.push_back(r); });
    SaveManager::ResetLocal();
    SaveData expected;
    // Receipts not yet settled have to outlive the reset, or the reward they stand for would be
    // lost; the ledger of granted keys goes back to empty.
    expected.pendingRedeems = Busy().pendingRedeems;
    // Saving stamps the time, which cannot be known beforehand, so it is copied over and left out
    // of the comparison.
    expected.updatedAtUnixMs = SaveManager::Data().updatedAtUnixMs;
    EXPECT_EQ(SaveManager::Data(), expected);
    // The reset saves by itself, once and under its own reason, so callers need no Save after it.
    EXPECT_EQ(reasons, (std::vector<std::string>{"logout_reset"}));
    SaveManager::Stop();
    // After Stop, Data loads again from disk, which shows that the receipts were written and not
    // just kept in memory.
    EXPECT_EQ(SaveManager::Data().pendingRedeems, Busy().pendingRedeems);
}

TEST(SaveData, DerivedProperties) {
    const SaveData fresh;
    EXPECT_FALSE(fresh.HasProgress());
    // Each change is tried alone on a new record and must be enough to count as progress. The
    // comparison is with the starting values, not with zero: 299 coins count because a new record
    // has 300, and one star entry of 0 counts because the list is no longer empty.
    const std::function<void(SaveData&)> changes[] = {
        [](SaveData& d) { d.level = 2; },          [](SaveData& d) { d.stars = {0}; },
        [](SaveData& d) { d.runsPlayed = 1; },     [](SaveData& d) { d.coins = 299; },
        [](SaveData& d) { d.items[2] = 0; },       [](SaveData& d) { d.upgrades[3] = 1; },
        [](SaveData& d) { d.grantedTransactions = {"k"}; },
        [](SaveData& d) { d.pendingRedeems.emplace_back(); },
    };
    for (const auto& change : changes) {
        SaveData d;
        change(d);
        EXPECT_TRUE(d.HasProgress());
    }
    SaveData d;
    // A setting and the endless best are deliberately not progress: a record that differs from a
    // new one only in these still answers false.
    d.sound = false;
    d.endlessBest = 4;
    EXPECT_FALSE(d.HasProgress());

    // Four different levels, so that two of them swapped in the Loadout would be noticed; the
    // list's order is the order of the checks below.
    d.upgrades = {1, 2, 3, 4};
    const Loadout lo = d.Loadout();
    EXPECT_EQ(lo.dmgLv, 1);
    EXPECT_EQ(lo.fireLv, 2);
    EXPECT_EQ(lo.shieldLv, 3);
    EXPECT_EQ(lo.chargeLv, 4);
    // The record stores no perks, so the pointer stays null and whoever uses the Loadout has to
    // allow for that.
    EXPECT_EQ(lo.perks, nullptr);
}

}  // namespace
}  // namespace lumo
