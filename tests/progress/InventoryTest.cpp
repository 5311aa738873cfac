/*
 * Checks how inventory operations change the player's record, and what they save and announce.
 * InventoryTest loads a record from an empty folder and listens to both events, so a test can
 * compare the return value, the record in memory, the saves, the changes and the file on disk.
 * Tests set up a balance by writing to SaveManager::Data() directly, which neither saves nor
 * announces anything. The two parameterized suites cover grants that are refused as a whole and
 * grants that are capped.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "ProgressTestSupport.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"

namespace lumo {
namespace {

// Records every save and every change.
class InventoryTest : public test::ProgressTest {
protected:
    // Holds the source string of each successful save, in order; a failed save adds nothing.
    std::vector<std::string> saves;
    std::vector<ItemChange> changes;

    // The base SetUp has to run first, because it points the data folder at the new temporary one
    // that Load then reads.
    void SetUp() override {
        test::ProgressTest::SetUp();
        SaveManager::Load();
        SaveManager::Saved.Add([this](const std::string& r) { saves.push_back(r); });
        Inventory::Changed.Add([this](const ItemChange& c) { changes.push_back(c); });
    }

    // A missing or unparsable file comes back as a default SaveData, so the callers expect values
    // that differ from the starting ones.
    SaveData OnDisk() const {
        const auto d = SaveManager::FromJson(ReadFile(Main()));
        return d.value_or(SaveData{});
    }
};

// An item's slot is its id minus 100, so 102 is slot 2 and slot 1 is 101. Coins have no slot and
// give -1, as does 103, the id just past the last item. An unknown id still gets a display name
// built from its number.
TEST(ItemIds, Table) {
    ASSERT_EQ(ItemIds::Table.size(), 4u);
    EXPECT_EQ(ItemIds::Table[0].id, ItemIds::Coin);
    EXPECT_EQ(ItemIds::Table[3].name, "Orbital Strike");
    ASSERT_NE(ItemIds::Find(101), nullptr);
    EXPECT_EQ(ItemIds::Find(101)->icon, "Freeze");
    EXPECT_EQ(ItemIds::Find(101)->grantTo, ItemIds::Slot::Inventory);
    EXPECT_EQ(ItemIds::Find(1)->kind, ItemIds::Kind::Currency);
    EXPECT_EQ(ItemIds::Find(55), nullptr);
    EXPECT_FALSE(ItemIds::IsKnown(0));
    EXPECT_FALSE(ItemIds::IsKnown(103));
    EXPECT_EQ(ItemIds::DisplayName(55), "Item 55");
    EXPECT_EQ(ItemIds::DisplayName(100), "EMP Blast");
    EXPECT_EQ(ItemIds::ItemSlot(102), 2);
    EXPECT_EQ(ItemIds::ItemSlot(1), -1);
    EXPECT_EQ(ItemIds::ItemSlot(103), -1);
    EXPECT_EQ(ItemIds::FromSlot(1), 101);
}

// These starting counts (300 coins, then 2, 2 and 1) are what the sums in the later tests build
// on. An unknown id reads as 0.
TEST_F(InventoryTest, GetReadsTheRecord) {
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), 300);
    EXPECT_EQ(Inventory::Get(ItemIds::Emp), 2);
    EXPECT_EQ(Inventory::Get(ItemIds::Freeze), 2);
    EXPECT_EQ(Inventory::Get(ItemIds::Orbital), 1);
    EXPECT_EQ(Inventory::Get(7), 0);
}

// The missing main file also shows that Load in SetUp writes nothing by itself.
TEST_F(InventoryTest, RefusedAddsSaveNothing) {
    EXPECT_FALSE(Inventory::Add(ItemIds::Coin, 0, "level_win"));
    EXPECT_FALSE(Inventory::Add(ItemIds::Coin, -5, "level_win"));
    EXPECT_FALSE(Inventory::Add(7, 5, "level_win"));
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(std::filesystem::exists(Main()));
}

TEST_F(InventoryTest, AddSavesWithItsSource) {
    ASSERT_TRUE(Inventory::Add(ItemIds::Freeze, 3, "shop_item"));
    EXPECT_EQ(saves, (std::vector<std::string>{"shop_item"}));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].itemId, ItemIds::Freeze);
    EXPECT_EQ(changes[0].oldValue, 2);
    EXPECT_EQ(changes[0].newValue, 5);
    EXPECT_EQ(changes[0].Delta(), 3);
    EXPECT_EQ(changes[0].source, "shop_item");
    // Freeze is id 101, hence slot 1: 2 at the start plus 3 makes 5.
    EXPECT_EQ(OnDisk().items[1], 5);
}

TEST_F(InventoryTest, AddSaturatesAtTheLargestCount) {
    // This is INT_MAX - 2, so adding 5 would pass the limit by 3 and wrap in plain int arithmetic.
    // Adding to a full count still returns true.
    SaveManager::Data().coins = 2147483645;
    ASSERT_TRUE(Inventory::Add(ItemIds::Coin, 5, "level_win"));
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), INT_MAX);
    ASSERT_TRUE(Inventory::Add(ItemIds::Coin, INT_MAX, "level_win"));
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), INT_MAX);
}

TEST_F(InventoryTest, TrySpend) {
    SaveManager::Data().items[0] = 0;
    EXPECT_FALSE(Inventory::TrySpend(ItemIds::Emp, 1, "item_use"));
    EXPECT_FALSE(Inventory::TrySpend(ItemIds::Emp, 0, "item_use"));
    EXPECT_FALSE(Inventory::TrySpend(7, 1, "item_use"));
    EXPECT_TRUE(changes.empty());

    // Spending the exact balance is allowed: 1 - 1 leaves 0.
    SaveManager::Data().items[0] = 1;
    ASSERT_TRUE(Inventory::TrySpend(ItemIds::Emp, 1, "item_use"));
    EXPECT_EQ(Inventory::Get(ItemIds::Emp), 0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].oldValue, 1);
    EXPECT_EQ(changes[0].newValue, 0);
    // One entry in the whole list proves that the three refused calls above saved nothing.
    EXPECT_EQ(saves, (std::vector<std::string>{"item_use"}));

    // 301 is one more than the 300 held, so it is refused in full rather than taking what is
    // there.
    EXPECT_FALSE(Inventory::TrySpend(ItemIds::Coin, 301, "revive"));
    ASSERT_TRUE(Inventory::TrySpend(ItemIds::Coin, 150, "revive"));
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), 150);
}

// Setting 300 over 300 still produces a save and a change, so a listener must cope with a Delta of
// 0.
TEST_F(InventoryTest, SetAnnouncesEvenAnUnchangedValue) {
    Inventory::Set(ItemIds::Coin, 300, "upgrade");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Delta(), 0);
    EXPECT_EQ(saves.size(), 1u);
}

// Write edits the record it is handed. Id 103 matters because subtracting 100 without a range
// check would point at slot 3, past the last item.
TEST_F(InventoryTest, WriteIgnoresUnknownIds) {
    SaveData d;
    Inventory::Write(d, 55, 9);
    Inventory::Write(d, 103, 9);
    EXPECT_EQ(d, SaveData{});
    Inventory::Write(d, ItemIds::Orbital, 9);
    EXPECT_EQ(d.items[2], 9);
}

// Entries for the same item are added up before anything is announced: 100 appears with 1 and 2,
// giving a single change from 2 to 5. Coins go from 300 to 350 in a second change, and both reach
// the disk in one save.
TEST_F(InventoryTest, GrantWritesEverythingInOneSave) {
    const std::vector<Reward> rewards = {{100, 1}, {100, 2}, {1, 50}};
    ASSERT_TRUE(Inventory::Grant(rewards, "redeem"));
    EXPECT_EQ(saves, (std::vector<std::string>{"redeem"}));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].itemId, 100);
    EXPECT_EQ(changes[0].oldValue, 2);
    EXPECT_EQ(changes[0].newValue, 5);
    EXPECT_EQ(changes[1].itemId, 1);
    EXPECT_EQ(changes[1].oldValue, 300);
    EXPECT_EQ(changes[1].newValue, 350);
    const SaveData disk = OnDisk();
    EXPECT_EQ(disk.items[0], 5);
    EXPECT_EQ(disk.coins, 350);
}

// The callback gets the record before it is written, so the reward and the transaction id land on
// disk together. With two saves, a stop between them could leave one without the other. The
// initial -1 tells a callback that never ran from one that saw 0 saves.
TEST_F(InventoryTest, GrantCarriesTheCallersBookkeepingInTheSameSave) {
    int savesSeenByCallback = -1;
    ASSERT_TRUE(Inventory::Grant({{ItemIds::Orbital, 4}}, "redeem", [&](SaveData& d) {
        savesSeenByCallback = static_cast<int>(saves.size());
        d.grantedTransactions.push_back("tx-9");
    }));
    EXPECT_EQ(savesSeenByCallback, 0);
    EXPECT_EQ(saves.size(), 1u);
    const SaveData disk = OnDisk();
    EXPECT_EQ(disk.items[2], 5);
    EXPECT_EQ(disk.grantedTransactions, (std::vector<std::string>{"tx-9"}));
}

struct RefusedGrant {
    const char* name;
    std::vector<Reward> rewards;
    int coinsBefore;
};
// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RefusedGrant& c, std::ostream* os) { *os << c.name; }

class InventoryRefusedGrant : public InventoryTest, public ::testing::WithParamInterface<RefusedGrant> {};

// A refusal must come before the first write and before the callback; the comparison with the
// earlier copy catches a grant that was applied halfway.
TEST_P(InventoryRefusedGrant, ChangesNothing) {
    SaveManager::Data().coins = GetParam().coinsBefore;
    const SaveData before = SaveManager::Data();
    bool called = false;
    EXPECT_FALSE(Inventory::Grant(GetParam().rewards, "redeem", [&](SaveData&) { called = true; }));
    EXPECT_EQ(SaveManager::Data(), before);
    EXPECT_FALSE(called);
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(changes.empty());
}

// The first entry of each case is valid and a later one is bad, so applying entries one by one
// would be caught. The names become part of the test names and must be unique, made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Grant, InventoryRefusedGrant,
    ::testing::Values(RefusedGrant{"ZeroAmount", {{100, 1}, {101, 0}}, 300},
                      RefusedGrant{"NegativeAmount", {{1, 10}, {102, -1}}, 300},
                      RefusedGrant{"UnknownItem", {{1, 10}, {55, 1}}, 300}),
    [](const auto& info) { return std::string(info.param.name); });

// A total past the largest count is capped as Add caps it, so a gift-code receipt still completes
// instead of being refused at every start.
struct CappedGrant {
    const char* name;
    std::vector<Reward> rewards;
    int coinsBefore, empBefore;
    int coinsAfter, empAfter;
    bool logged;  // a cap was applied and said so
};
void PrintTo(const CappedGrant& c, std::ostream* os) { *os << c.name; }

class InventoryCappedGrant : public InventoryTest, public ::testing::WithParamInterface<CappedGrant> {};

// A capped grant counts as a success: it returns true, runs the callback and saves once, with the
// capped coin count on disk as well.
TEST_P(InventoryCappedGrant, GrantsWithTheCapOfAdd) {
    const CappedGrant& c = GetParam();
    SaveManager::Data().coins = c.coinsBefore;
    SaveManager::Data().items[0] = c.empBefore;
    bool called = false;
    ASSERT_TRUE(Inventory::Grant(c.rewards, "redeem", [&](SaveData&) { called = true; }));
    EXPECT_TRUE(called);
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), c.coinsAfter);
    EXPECT_EQ(Inventory::Get(ItemIds::Emp), c.empAfter);
    EXPECT_EQ(OnDisk().coins, c.coinsAfter);
    EXPECT_EQ(saves, std::vector<std::string>{"redeem"});
    EXPECT_EQ(Logged("[Reward] "), c.logged) << AllLogs();
}

// From INT_MAX - 10, adding 5 + 5 lands exactly on the limit and logs nothing, while 5 + 6 passes
// it by one and is capped, with the EMP still granted (2 + 1 = 3). Two INT_MAX entries overflow an
// int while being summed, even from a balance of 0. In the last case the item is capped and the
// coins still rise to 301.
INSTANTIATE_TEST_SUITE_P(
    Grant, InventoryCappedGrant,
    ::testing::Values(CappedGrant{"UpToTheLargestCount", {{1, 5}, {1, 5}}, INT_MAX - 10, 2, INT_MAX, 2, false},
                      CappedGrant{"TotalOverflows", {{1, 5}, {100, 1}, {1, 6}}, INT_MAX - 10, 2, INT_MAX, 3, true},
                      CappedGrant{"SumOfHugeEntriesOverflows", {{1, INT_MAX}, {1, INT_MAX}}, 0, 2, INT_MAX, 2, true},
                      CappedGrant{"ItemsCapToo", {{100, INT_MAX}, {1, 1}}, 300, 7, 301, INT_MAX, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Add reports the change in memory, not the write: 300 + 40 = 340 is in play and announced
// although nothing was saved. A caller can't take true as proof that the record is on disk.
TEST_F(InventoryTest, AFailedSaveStillChangesTheGame) {
    Storage::SetFaultForTests({.readOnly = true});
    ASSERT_TRUE(Inventory::Add(ItemIds::Coin, 40, "level_win"));
    EXPECT_EQ(Inventory::Get(ItemIds::Coin), 340);
    EXPECT_TRUE(saves.empty());
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(Logged("[Save] write failed: ")) << AllLogs();
}

}  // namespace
}  // namespace lumo
