#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ProgressTestSupport.h"
#include "progress/SaveManager.h"

namespace lumo {
namespace {

using test::ProgressTest;

const char* const NewRecordJson =
    R"({"version":1,"updatedAtUnixMs":1700000000000,"coins":300,"items":[2,2,1],"upgrades":[0,0,0,0],)"
    R"("level":1,"stars":[],"runsPlayed":0,"endlessBest":0,"sound":true,"music":true,)"
    R"("grantedTransactions":[],"pendingRedeems":[]})";

SaveData Busy() {
    SaveData d;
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
    d.grantedTransactions = {"tx-1", "tx-\xC3\xA9"};
    d.pendingRedeems = {{"tx-2", "acct", R"({"coin":5})", 1700000000001}};
    return d;
}

TEST(SaveFormat, NewRecordFileText) {
    SaveData d;
    d.updatedAtUnixMs = 1700000000000;
    EXPECT_EQ(SaveManager::ToJson(d), NewRecordJson);
    const auto back = SaveManager::FromJson(NewRecordJson);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
}

TEST(SaveFormat, EveryFieldRoundTripsInOrder) {
    const SaveData d = Busy();
    const std::string text = SaveManager::ToJson(d);
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_NE(text.find(R"("pendingRedeems":[{"transactionKey":"tx-2","accountId":"acct",)"
                        R"("rewardJson":"{\"coin\":5}","createdAtUnixMs":1700000000001}])"),
              std::string::npos)
        << text;
    const auto back = SaveManager::FromJson(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
}

TEST(SaveFormat, MalformedUtf8InAStringStillWrites) {
    SaveData d;
    d.grantedTransactions = {"bad\xFFkey"};
    const auto back = SaveManager::FromJson(SaveManager::ToJson(d));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->grantedTransactions.size(), 1u);
}

struct RepairCase {
    const char* name;
    const char* json;
    std::function<void(const SaveData&)> check;
    const char* warning;  // a fragment of an expected log line, or ""
};
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

class SaveRepair : public ProgressTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(SaveRepair, Loads) {
    const auto d = SaveManager::FromJson(GetParam().json);
    ASSERT_TRUE(d.has_value()) << AllLogs();
    GetParam().check(*d);
    EXPECT_EQ(d->version, 1);
    EXPECT_EQ(d->items.size(), 3u);
    EXPECT_EQ(d->upgrades.size(), 4u);
    if (*GetParam().warning) {
        EXPECT_TRUE(Logged(GetParam().warning)) << AllLogs();
    } else {
        EXPECT_TRUE(logs.empty()) << AllLogs();
    }
}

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
        RepairCase{"NullListsAreEmpty", R"({"stars":null,"grantedTransactions":null,"pendingRedeems":null,"items":null})",
                   [](const SaveData& d) {
                       EXPECT_TRUE(d.stars.empty());
                       EXPECT_TRUE(d.grantedTransactions.empty());
                       EXPECT_TRUE(d.pendingRedeems.empty());
                       EXPECT_EQ(d.items, (std::vector<int>{2, 2, 1}));
                   },
                   ""},
        RepairCase{"WrongTypeKeepsDefaultOnlyForThatField", R"({"coins":"lots","level":5,"sound":1})",
                   [](const SaveData& d) {
                       EXPECT_EQ(d.coins, 300);
                       EXPECT_EQ(d.level, 5);
                       EXPECT_TRUE(d.sound);
                   },
                   "[Save] field 'coins' has the wrong type"},
        RepairCase{"FractionalCountIsWrongType", R"({"coins":12.5,"runsPlayed":3})",
                   [](const SaveData& d) {
                       EXPECT_EQ(d.coins, 300);
                       EXPECT_EQ(d.runsPlayed, 3);
                   },
                   "[Save] field 'coins'"},
        RepairCase{"OutOfRangeCountIsWrongType", R"({"coins":99999999999})",
                   [](const SaveData& d) { EXPECT_EQ(d.coins, 300); }, "[Save] field 'coins'"},
        RepairCase{"BadListEntryBecomesZeroInPlace", R"({"stars":[3,"x",2]})",
                   [](const SaveData& d) { EXPECT_EQ(d.stars, (std::vector<int>{3, 0, 2})); },
                   "[Save] field 'stars[]'"},
        RepairCase{"ListThatIsNotAList", R"({"items":{"a":1},"upgrades":7})",
                   [](const SaveData& d) {
                       EXPECT_EQ(d.items, (std::vector<int>{2, 2, 1}));
                       EXPECT_EQ(d.upgrades, (std::vector<int>{0, 0, 0, 0}));
                   },
                   "[Save] field 'items'"},
        RepairCase{"BadReceiptSkippedGoodOneKept",
                   R"({"pendingRedeems":[5,{"transactionKey":"k","accountId":null,"createdAtUnixMs":"x"}],)"
                   R"("grantedTransactions":["a",3,"b"]})",
                   [](const SaveData& d) {
                       ASSERT_EQ(d.pendingRedeems.size(), 1u);
                       EXPECT_EQ(d.pendingRedeems[0].transactionKey, "k");
                       EXPECT_EQ(d.pendingRedeems[0].accountId, "");
                       EXPECT_EQ(d.pendingRedeems[0].createdAtUnixMs, 0);
                       EXPECT_EQ(d.grantedTransactions, (std::vector<std::string>{"a", "b"}));
                   },
                   "[Save] field 'pendingRedeems[]'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressTest, UnreadableTextGivesNothing) {
    for (const char* text : {"", "not json", "[1,2]", "null", "{", R"({"coins":1)", "\"x\""}) {
        logs.clear();
        EXPECT_FALSE(SaveManager::FromJson(text).has_value()) << text;
        if (*text) {
            EXPECT_TRUE(Logged("[Save] parse failed: ")) << text << "\n" << AllLogs();
        }
    }
}

TEST_F(ProgressTest, RecordWin) {
    SaveManager::Data();
    SaveManager::RecordWin(3, 2);
    EXPECT_EQ(SaveManager::Data().stars, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(SaveManager::Data().level, 4);

    SaveManager::RecordWin(3, 1);
    EXPECT_EQ(SaveManager::Data().stars, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(SaveManager::Data().level, 4);

    SaveManager::RecordWin(1, 3);  // an old level does not move the campaign back
    EXPECT_EQ(SaveManager::Data().stars, (std::vector<int>{3, 0, 2}));
    EXPECT_EQ(SaveManager::Data().level, 4);

    SaveManager::RecordWin(100, 3);
    EXPECT_EQ(SaveManager::Data().level, 101);
    EXPECT_EQ(SaveManager::Data().stars.size(), 100u);
    EXPECT_EQ(SaveManager::Data().TotalStars(), 8);
}

TEST_F(ProgressTest, RecordWinOutsideTheCampaignIsIgnored) {
    const SaveData before = SaveManager::Data();
    for (const int level : {0, -5, 101, 2000000000}) SaveManager::RecordWin(level, 3);
    EXPECT_EQ(SaveManager::Data(), before);
    EXPECT_TRUE(Logged("[Save] win of level 0 ignored"));
}

TEST_F(ProgressTest, LedgerKeepsTheNewest500) {
    for (int i = 0; i < 503; i++) SaveManager::MarkTransactionGranted("key" + std::to_string(i));
    EXPECT_EQ(SaveManager::Data().grantedTransactions.size(), 503u);
    ASSERT_TRUE(SaveManager::Save("redeem"));
    const auto& keys = SaveManager::Data().grantedTransactions;
    ASSERT_EQ(keys.size(), 500u);
    EXPECT_EQ(keys.front(), "key3");
    EXPECT_EQ(keys.back(), "key502");
    EXPECT_FALSE(SaveManager::IsTransactionGranted("key2"));
    EXPECT_TRUE(SaveManager::IsTransactionGranted("key3"));

    SaveManager::ResetForTests();
    SaveManager::Load();
    EXPECT_EQ(SaveManager::Data().grantedTransactions, keys);
}

TEST_F(ProgressTest, LedgerIgnoresEmptyAndRepeatedKeys) {
    SaveManager::MarkTransactionGranted("");
    SaveManager::MarkTransactionGranted("a");
    SaveManager::MarkTransactionGranted("b");
    SaveManager::MarkTransactionGranted("a");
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
    EXPECT_FALSE(std::filesystem::exists(Backup()));
    EXPECT_FALSE(std::filesystem::exists(Temp()));
    const std::string first = ReadFile(Main());
    EXPECT_NE(first.find("\"coins\":11"), std::string::npos);
    EXPECT_GT(SaveManager::Data().updatedAtUnixMs, 1700000000000);

    SaveManager::Data().coins = 22;
    ASSERT_TRUE(SaveManager::Save("second"));
    EXPECT_EQ(ReadFile(Backup()), first);
    EXPECT_NE(ReadFile(Main()).find("\"coins\":22"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Temp()));
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(reason, "second");
}

TEST_F(ProgressTest, SaveBeforeLoadDoesNothing) {
    EXPECT_FALSE(SaveManager::Save("x"));
    EXPECT_FALSE(SaveManager::IsLoaded());
    EXPECT_FALSE(std::filesystem::exists(Main()));
}

TEST_F(ProgressTest, DataFolderIsCreatedWhenMissing) {
    const auto nested = dir / "a" / "b";
    setenv("LUMO_DATA_DIR", nested.c_str(), 1);
    SaveManager::Data();
    ASSERT_TRUE(SaveManager::Save("x")) << AllLogs();
    EXPECT_TRUE(std::filesystem::exists(nested / SaveManager::FileName));
}

TEST_F(ProgressTest, EnvironmentOverridesTheApplicationFolder) {
    Storage::SetDataFolder((dir / "app").string());
    EXPECT_EQ(SaveManager::PathMain(), (dir / SaveManager::FileName).string());
    unsetenv("LUMO_DATA_DIR");
    EXPECT_EQ(SaveManager::PathMain(), (dir / "app" / SaveManager::FileName).string());
    EXPECT_EQ(SaveManager::PathBackup(), SaveManager::PathMain() + ".bak");
    EXPECT_EQ(SaveManager::PathTemp(), SaveManager::PathMain() + ".tmp");
}

struct FallbackCase {
    const char* name;
    const char* main;    // nullptr: no file
    const char* backup;  // nullptr: no file
    const char* temp;    // nullptr: no file
    int coins;
    int warnings;
};
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class SaveFallback : public ProgressTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(SaveFallback, Load) {
    const FallbackCase& c = GetParam();
    if (c.main) WriteFile(Main(), c.main);
    if (c.backup) WriteFile(Backup(), c.backup);
    if (c.temp) WriteFile(Temp(), c.temp);
    int replaced = 0;
    SaveManager::Replaced.Add([&] { replaced++; });
    SaveManager::Load();
    EXPECT_EQ(SaveManager::Data().coins, c.coins);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(static_cast<int>(logs.size()), c.warnings) << AllLogs();
}

INSTANTIATE_TEST_SUITE_P(
    Load, SaveFallback,
    ::testing::Values(FallbackCase{"MainWins", R"({"coins":1})", R"({"coins":2})", nullptr, 1, 0},
                      FallbackCase{"CorruptMainGoodBackup", R"({"coins":1,"ite)", R"({"coins":2})", nullptr, 2, 1},
                      FallbackCase{"EmptyMainGoodBackup", "", R"({"coins":2})", nullptr, 2, 0},
                      FallbackCase{"NoMainGoodBackup", nullptr, R"({"coins":2})", nullptr, 2, 0},
                      FallbackCase{"BothCorrupt", "garbage", "[]", nullptr, 300, 2},
                      FallbackCase{"TempIsNeverRead", nullptr, nullptr, R"({"coins":3})", 300, 0},
                      FallbackCase{"NothingAtAll", nullptr, nullptr, nullptr, 300, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressTest, UnreadableMainFallsBackWithReadWarning) {
    std::filesystem::create_directory(Main());  // exists, but cannot be read as a file
    WriteFile(Backup(), R"({"coins":2})");
    SaveManager::Load();
    EXPECT_EQ(SaveManager::Data().coins, 2);
    EXPECT_TRUE(Logged("[Save] read failed " + Main().string() + ": ")) << AllLogs();
}

TEST_F(ProgressTest, DataReferenceSurvivesReplacement) {
    SaveData& d = SaveManager::Data();
    SaveData next;
    next.coins = 999;
    next.level = -4;
    int replaced = 0;
    SaveManager::Replaced.Add([&] { replaced++; });
    SaveManager::ReplaceAll(next, "cloud_apply", false);
    EXPECT_EQ(d.coins, 999);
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
    expected.pendingRedeems = Busy().pendingRedeems;
    expected.updatedAtUnixMs = SaveManager::Data().updatedAtUnixMs;
    EXPECT_EQ(SaveManager::Data(), expected);
    EXPECT_EQ(reasons, (std::vector<std::string>{"logout_reset"}));
    SaveManager::ResetForTests();
    EXPECT_EQ(SaveManager::Data().pendingRedeems, Busy().pendingRedeems);
}

TEST(SaveData, DerivedProperties) {
    const SaveData fresh;
    EXPECT_FALSE(fresh.HasProgress());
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
    d.sound = false;
    d.endlessBest = 4;
    EXPECT_FALSE(d.HasProgress());

    d.upgrades = {1, 2, 3, 4};
    const Loadout lo = d.Loadout();
    EXPECT_EQ(lo.dmgLv, 1);
    EXPECT_EQ(lo.fireLv, 2);
    EXPECT_EQ(lo.shieldLv, 3);
    EXPECT_EQ(lo.chargeLv, 4);
    EXPECT_EQ(lo.perks, nullptr);
}

}  // namespace
}  // namespace lumo
