#pragma once
#include <array>
#include <string>
#include <string_view>

namespace lumo {

// The table of things the player can own: credits and the three consumable items.
namespace ItemIds {

inline constexpr int Coin = 1;
inline constexpr int Emp = 100;
inline constexpr int Freeze = 101;
inline constexpr int Orbital = 102;

enum class Kind : int { Currency = 0, Consumable = 1 };
enum class Slot : int { Wallet = 0, Inventory = 1 };

struct Entry {
    int id;
    Kind kind;
    std::string_view name;  // display name
    std::string_view icon;  // procedural icon name
    Slot grantTo;
    bool displayable;
    bool permission;
};

inline constexpr std::array<Entry, 4> Table = {{
    {Coin, Kind::Currency, "Credits", "Coin", Slot::Wallet, true, false},
    {Emp, Kind::Consumable, "EMP Blast", "Emp", Slot::Inventory, true, false},
    {Freeze, Kind::Consumable, "Time Freeze", "Freeze", Slot::Inventory, true, false},
    {Orbital, Kind::Consumable, "Orbital Strike", "Orbital", Slot::Inventory, true, false},
}};

// The entry, or null.
const Entry* Find(int id);
bool IsKnown(int id);
// The entry's name, or "Item " + id.
std::string DisplayName(int id);
// id - 100 for the consumables, else -1.
int ItemSlot(int id);
int FromSlot(int slot);

}  // namespace ItemIds
}  // namespace lumo
