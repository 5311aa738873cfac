#pragma once
#include <functional>
#include <string>
#include <vector>

#include "progress/ItemChange.h"
#include "progress/Reward.h"
#include "progress/SaveData.h"
#include "shared/Event.h"

namespace lumo {

// The only way the game reads and changes credits and item counts. Every change is saved at
// once (the source is the save reason) and announced through Changed. Main thread only.
namespace Inventory {

extern Event<const ItemChange&> Changed;

// Credits, a consumable's count, or 0 for anything else.
int Get(int itemId);
// Writes, saves (result ignored) and raises Changed, even when the value is unchanged.
void Set(int itemId, int value, const std::string& source);
// False when amount <= 0 or the item is unknown; the count saturates at the largest int.
bool Add(int itemId, int amount, const std::string& source);
// False when amount <= 0 or the count is below amount.
bool TrySpend(int itemId, int amount, const std::string& source);
// All or nothing: false (and nothing changed) when any entry is unknown or not positive.
// Otherwise one save holding every new count (capped at the largest int as in Add, with a
// warning) plus what alsoInSameSave does to the record, then one Changed per item in order of
// first appearance.
bool Grant(const std::vector<Reward>& rewards, const std::string& source,
           const std::function<void(SaveData&)>& alsoInSameSave = nullptr);
// Stores a count in a record without saving or notifying; unknown ids are ignored.
void Write(SaveData& d, int itemId, int value);

// Removes every Changed handler.
void Stop();

}  // namespace Inventory
}  // namespace lumo
