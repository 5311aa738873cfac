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
    static constexpr int MaxVolume = 100;
    static constexpr int ShakeOff = 0, ShakeLow = 1, ShakeFull = 2;
    static constexpr int VisionStandard = 0, VisionDeuteranopia = 1, VisionProtanopia = 2, VisionTritanopia = 3;
    static constexpr std::array<int, 3> TextSizes = {100, 115, 130};
    static constexpr int MinSensitivity = 25, MaxSensitivity = 300;
    static constexpr int AllTips = (1 << 6) - 1;  // the first-run guide's six tips, one bit each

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
    // The player's options. Every default is the game as it plays without them, and a file
    // written before they existed reads with these values.
    int soundVolume = MaxVolume;  // 0..100, heard only while sound is on; 0 is off
    int musicVolume = MaxVolume;
    int shake = ShakeFull;          // ShakeOff, ShakeLow, ShakeFull
    bool reduceFlashing = false;
    int colourVision = VisionStandard;  // VisionStandard .. VisionTritanopia
    int textSize = 100;             // percent: one of TextSizes
    bool leftHanded = false;        // the item column and the overdrive button swap sides
    bool relativeAim = false;       // dragging turns the aim instead of pointing it
    int aimSensitivity = 100;       // percent, MinSensitivity..MaxSensitivity
    bool vibration = true;
    bool matchDisplayRate = false;  // false: 60 frames per second
    int tipsSeen = 0;               // the first-run tips already shown, one bit each (AllTips)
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
