/*
 * Derives the star total, the battle loadout and the progress checks from a record without
 * changing it; both progress checks share HasPlayed and differ only in which pending receipts
 * count.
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
    // A list too short for an index reads as level 0, so a record not yet migrated works too.
    auto at = [&](size_t i) { return i < upgrades.size() ? upgrades[i] : 0; };
    lo.dmgLv = at(0);
    lo.fireLv = at(1);
    lo.shieldLv = at(2);
    lo.chargeLv = at(3);
    return lo;
}

namespace {

bool HasPlayed(const SaveData& d) {
    if (d.level > 1 || !d.stars.empty() || d.runsPlayed > 0 || d.coins != SaveData::StartCoins) return true;
    // Must precede the loop: a fourth item would index past the three StartItems.
    if (d.items.size() != SaveData::StartItems.size()) return true;
    for (size_t i = 0; i < d.items.size(); i++)
        if (d.items[i] != SaveData::StartItems[i]) return true;
    for (const int u : d.upgrades)
        if (u > 0) return true;
    return !d.grantedTransactions.empty();
}

}  // namespace

bool SaveData::HasProgress() const { return HasPlayed(*this) || !pendingRedeems.empty(); }

bool SaveData::HasProgressFor(const std::string& accountId) const {
    if (HasPlayed(*this)) return true;
    // An empty accountId matches no receipt, not even one whose own accountId is empty.
    for (const PendingRedeem& p : pendingRedeems)
        if (!accountId.empty() && p.accountId == accountId) return true;
    return false;
}

}  // namespace lumo
