#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/Loadout.h"
#include "progress/PendingRedeem.h"

namespace lumo {

// All persistent progress of the player. Field order is the order of the keys in the save file.
// items and upgrades are vectors because a damaged file may hold any length; Migrate restores
// three and four entries.
struct SaveData {
    static constexpr int CurrentVersion = 1;
    static constexpr int StartCoins = 300;
    static constexpr std::array<int, 3> StartItems = {2, 2, 1};

    int version = CurrentVersion;
    int64_t updatedAtUnixMs = 0;
    int coins = StartCoins;
    std::vector<int> items{StartItems.begin(), StartItems.end()};  // EMP, freeze, orbital
    std::vector<int> upgrades{0, 0, 0, 0};                         // damage, fire rate, shield, charge
    int level = 1;
    std::vector<int> stars;  // entry n-1 belongs to level n
    int runsPlayed = 0;
    int endlessBest = 0;
    bool sound = true;
    bool music = true;
    std::vector<std::string> grantedTransactions;
    std::vector<PendingRedeem> pendingRedeems;

    int TotalStars() const;
    lumo::Loadout Loadout() const;
    bool HasProgress() const;
    // HasProgress where only the receipts of accountId count: another account's receipt waits
    // for that account and is nothing this one has earned.
    bool HasProgressFor(const std::string& accountId) const;

    bool operator==(const SaveData&) const = default;
};

}  // namespace lumo
