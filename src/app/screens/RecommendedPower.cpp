#include "app/screens/RecommendedPower.h"

#include <array>

#include "battle/Balance.h"

namespace lumo::RecommendedPower {
namespace {

// For each level, the lowest upgrade level L of the loadout L,L,L,L from which the autopilot wins
// it at every higher L; UpgradeMax + 1 when it never does.
constexpr std::array<int, 100> Lowest = {
#include "RecommendedPower.inc"
};

constexpr int Upgrades = Balance::UpgradeCount;

}  // namespace

int Of(const std::vector<int>& upgrades) {
    int power = 0;
    for (int lv : upgrades) power += lv + 1;
    return power;
}

int For(int level) {
    if (level < 1 || level > static_cast<int>(Lowest.size())) return 0;
    const int lv = Lowest[static_cast<size_t>(level - 1)];
    return lv > Balance::UpgradeMax ? 0 : Upgrades * (lv + 1);
}

std::string Line(int level, const std::vector<int>& upgrades) {
    if (level < 1 || level > static_cast<int>(Lowest.size())) return {};
    const int need = For(level);
    return "RECOMMENDED POWER " + (need > 0 ? std::to_string(need) : std::string("MAX")) + " \u2014 YOURS " +
           std::to_string(Of(upgrades));
}

}  // namespace lumo::RecommendedPower
