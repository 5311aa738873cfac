/*
 * Checks a saved record against its own ledger of granted transactions. It starts from the
 * balances of a new SaveData, adds the rewards issued for each ledger key once, and compares the
 * sums with what the record holds.
 */
#include "SoakLedger.h"

#include <set>

#include "progress/ItemIds.h"
#include "progress/RewardParser.h"

namespace lumo::soak {

LedgerCheck CheckRecord(const SaveData& record, const std::map<std::string, std::string>& keyRewards) {
    LedgerCheck out;
    std::map<int, int64_t> expected;
    SaveData fresh;
    expected[ItemIds::Coin] = fresh.coins;
    for (size_t slot = 0; slot < fresh.items.size(); ++slot) expected[ItemIds::Emp + static_cast<int>(slot)] = fresh.items[slot];
    std::set<std::string> seen;
    for (const std::string& key : record.grantedTransactions) {
        // A repeated key is counted but its reward isn't added again. If a 50-coin key appears
        // twice and the balance rose by 100, doubled goes up twice: once for the key, once for the
        // coins.
        if (!seen.insert(key).second) {
            ++out.doubled;
            out.detail += " key " + key + " twice in the ledger;";
            continue;
        }
        auto it = keyRewards.find(key);
        if (it == keyRewards.end()) {
            ++out.doubled;
            out.detail += " key " + key + " was never issued;";
            continue;
        }
        for (const Reward& r : RewardParser::ParseServer(it->second)) expected[r.itemId] += r.amount;
    }
    std::map<int, int64_t> actual;
    actual[ItemIds::Coin] = record.coins;
    for (size_t slot = 0; slot < record.items.size(); ++slot) actual[ItemIds::Emp + static_cast<int>(slot)] = record.items[slot];
    for (const auto& [item, want] : expected) {
        // An item the record has no slot for reads as 0 here, so a reward for it counts as lost.
        const int64_t have = actual[item];
        if (have > want) ++out.doubled;
        if (have < want) ++out.lost;
        if (have != want)
            out.detail += " item " + std::to_string(item) + " is " + std::to_string(have) + ", the ledger explains " +
                          std::to_string(want) + ";";
    }
    return out;
}

}  // namespace lumo::soak
