/*
 * Reads and changes item counts in the record held by SaveManager, where coins have a field of
 * their own and the other items sit in a list indexed by slot. Add and TrySpend check their input
 * and go through Set, which stores, saves and then raises Changed. Grant does these steps itself
 * so that several items share one save.
 */
#include "progress/Inventory.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "progress/ItemIds.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"

namespace lumo::Inventory {

Event<const ItemChange&> Changed;

namespace {

constexpr int64_t MaxCount = std::numeric_limits<int>::max();

int Read(const SaveData& d, int itemId) {
    if (itemId == ItemIds::Coin) return d.coins;
    const int slot = ItemIds::ItemSlot(itemId);
    // Covers both the slot -1 of an id without a slot and a record whose list is too short; either
    // reads as 0.
    if (slot >= 0 && static_cast<size_t>(slot) < d.items.size()) return d.items[static_cast<size_t>(slot)];
    return 0;
}

}  // namespace

int Get(int itemId) { return Read(SaveManager::Data(), itemId); }

void Write(SaveData& d, int itemId, int value) {
    if (!ItemIds::IsKnown(itemId)) return;
    if (itemId == ItemIds::Coin) {
        d.coins = value;
        return;
    }
    const int slot = ItemIds::ItemSlot(itemId);
    if (slot >= 0 && static_cast<size_t>(slot) < d.items.size()) d.items[static_cast<size_t>(slot)] = value;
}

void Set(int itemId, int value, const std::string& source) {
    const int old = Get(itemId);
    Write(SaveManager::Data(), itemId, value);
    SaveManager::Save(source);
    Changed(ItemChange{itemId, old, value, source});
}

bool Add(int itemId, int amount, const std::string& source) {
    if (amount <= 0 || !ItemIds::IsKnown(itemId)) return false;
    // Summed in 64 bits, since the largest int plus 1 would overflow an int before it could be
    // capped.
    const int64_t sum = static_cast<int64_t>(Get(itemId)) + amount;
    Set(itemId, static_cast<int>(sum > MaxCount ? MaxCount : sum), source);
    return true;
}

bool TrySpend(int itemId, int amount, const std::string& source) {
    // A negative amount would pass the comparison below and raise the count.
    if (amount <= 0) return false;
    const int current = Get(itemId);
    if (current < amount) return false;
    Set(itemId, current - amount, source);
    return true;
}

bool Grant(const std::vector<Reward>& rewards, const std::string& source,
           const std::function<void(SaveData&)>& alsoInSameSave) {
    // One row for each distinct item. With 5 held, rewards of 2 and 3 of that item give before 5
    // and total 10, hence one event from 5 to 10.
    struct Tally {
        int itemId;
        int before;
        int64_t total;
    };
    std::vector<Tally> tallies;
    // This pass only reads, so a bad last entry can still refuse the whole list.
    for (const Reward& r : rewards) {
        if (!ItemIds::IsKnown(r.itemId) || r.amount <= 0) return false;
        bool seen = false;
        for (const Tally& t : tallies) seen = seen || t.itemId == r.itemId;
        if (!seen) {
            const int now = Get(r.itemId);
            tallies.push_back({r.itemId, now, now});
        }
    }
    for (const Reward& r : rewards)
        for (Tally& t : tallies)
            if (t.itemId == r.itemId) t.total += r.amount;
    // Capped as Add caps: refusing would leave a gift-code receipt that fails at every start.
    for (Tally& t : tallies) {
        if (t.total <= MaxCount) continue;
        Log::Warning("[Reward] " + ItemIds::DisplayName(t.itemId) + " capped at " + std::to_string(MaxCount) +
                     " (the grant would make " + std::to_string(t.total) + ")");
        t.total = MaxCount;
    }
    SaveData& d = SaveManager::Data();
    for (const Tally& t : tallies) Write(d, t.itemId, static_cast<int>(t.total));
    // Runs after the counts are stored and before the save, so its edits land in the same save. An
    // empty reward list still gets this far.
    if (alsoInSameSave) alsoInSameSave(d);
    SaveManager::Save(source);
    // Raised once all counts are stored, so a handler called for the first item already finds the
    // others updated.
    for (const Tally& t : tallies) Changed(ItemChange{t.itemId, t.before, static_cast<int>(t.total), source});
    return true;
}

void Stop() { Changed.Clear(); }

}  // namespace lumo::Inventory
