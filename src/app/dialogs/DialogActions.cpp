#include "app/dialogs/DialogActions.h"

#include <cstddef>
#include <limits>

#include "app/App.h"
#include "app/PlayerSettings.h"
#include "battle/Balance.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "progress/SaveManager.h"

namespace lumo::DialogActions {

namespace {

bool Toggle(bool SaveData::*flag) {
    SaveData& d = SaveManager::Data();
    d.*flag = !(d.*flag);
    SaveManager::Save("settings");
    PlayerSettings::Apply(d, App::I ? App::I->Stage : nullptr);
    return d.*flag;
}

}  // namespace

Purchase BuyUpgrade(int k) {
    SaveData& d = SaveManager::Data();
    if (k < 0 || static_cast<size_t>(k) >= d.upgrades.size()) return Purchase::Maxed;
    int& level = d.upgrades[static_cast<size_t>(k)];
    if (level >= Balance::UpgradeMax) return Purchase::Maxed;
    const int price = Balance::UpgradeCost(level);
    if (Inventory::Get(ItemIds::Coin) < price) return Purchase::NotEnoughCredits;
    ++level;
    // TrySpend's save stores the new level too; should it refuse, the level must not stay raised.
    if (!Inventory::TrySpend(ItemIds::Coin, price, "upgrade")) {
        --level;
        return Purchase::NotEnoughCredits;
    }
    return Purchase::Bought;
}

Purchase BuyItem(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= Balance::ItemCost.size()) return Purchase::Maxed;
    const int price = Balance::ItemCost[static_cast<size_t>(slot)];
    // Grant would cap the count and still take the credits.
    if (Inventory::Get(ItemIds::FromSlot(slot)) == std::numeric_limits<int>::max()) return Purchase::Maxed;
    if (Inventory::Get(ItemIds::Coin) < price) return Purchase::NotEnoughCredits;
    const bool granted =
        Inventory::Grant({Reward{ItemIds::FromSlot(slot), 1}}, "shop_item", [price](SaveData& d) { d.coins -= price; });
    return granted ? Purchase::Bought : Purchase::Maxed;
}

bool TryPayRevive() { return Inventory::TrySpend(ItemIds::Coin, Balance::ReviveCost, "revive"); }

bool ToggleSound() { return Toggle(&SaveData::sound); }
bool ToggleMusic() { return Toggle(&SaveData::music); }

}  // namespace lumo::DialogActions
