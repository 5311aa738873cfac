/*
 * Answers questions about a save record without changing it: its star total, the battle loadout
 * taken from its upgrade list, and whether it differs from a new one.
 */
#include "progress/SaveData.h"

#include <cstdint>

namespace lumo {

int SaveData::TotalStars() const {
    // A damaged file may hold absurd entries; the sum must not overflow.
    int64_t total = 0;
    for (const int s : stars) total += s;
    return total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : static_cast<int>(total);
}

lumo::Loadout SaveData::Loadout() const {
    lumo::Loadout lo;
    // A short list reads as level 0: upgrades {3} gives dmgLv 3 and the rest 0.
    auto at = [&](size_t i) { return i < upgrades.size() ? upgrades[i] : 0; };
    lo.dmgLv = at(0);
    lo.fireLv = at(1);
    lo.shieldLv = at(2);
    lo.chargeLv = at(3);
    return lo;
}

bool SaveData::HasProgress() const {
    if (level > 1 || !stars.empty() || runsPlayed > 0 || coins != StartCoins) return true;
    // Equal sizes also keep the loop below inside StartItems.
    if (items.size() != StartItems.size()) return true;
    for (size_t i = 0; i < items.size(); i++)
        if (items[i] != StartItems[i]) return true;
    for (const int u : upgrades)
        if (u > 0) return true;
    return !grantedTransactions.empty() || !pendingRedeems.empty();
}

}  // namespace lumo
