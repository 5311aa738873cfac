#pragma once
#include <string>

namespace lumo {

struct SaveData;

// What the dialogs' buttons do to the player's progress, apart from their widgets. Every change
// goes through the inventory and is saved at once; a refused action changes nothing.
namespace DialogActions {

enum class Purchase { Bought, NotEnoughCredits, Maxed };

// Raises the upgrade's level in the record first, then spends its price with the reason "upgrade",
// so one save write holds both. Unknown k counts as maxed.
Purchase BuyUpgrade(int k);
// One item of the slot, paid for inside the same save write (reason "shop_item").
Purchase BuyItem(int slot);
// Spends the revive price with the reason "revive"; false when the credits do not reach it.
bool TryPayRevive();

// Inverts the save's sound or music flag, saves with the reason "settings" and hands both
// switches to the audio, which starts or stops the music. Returns the new value.
bool ToggleSound();
bool ToggleMusic();

}  // namespace DialogActions
}  // namespace lumo
