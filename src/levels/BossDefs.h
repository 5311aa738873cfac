#pragma once
#include <array>
#include <span>

#include "levels/BossDef.h"
#include "levels/Mod.h"

namespace lumo {

// The table of every boss. The arrays are built when the program starts; don't read them from
// another file's static initialiser.
namespace BossDefs {

inline constexpr Mod P = Mod::Patrol;

// One big boss per chapter 0..9, its last phase already strengthened by Final.
extern const std::array<BossDef, 10> Big;
// The stronger versions for chapters 10..19.
extern const std::array<BossDef, 10> BigMk2;
// The mini-bosses of chapters 0..9.
extern const std::array<BossDef, 5> Mini;
// The stronger mini-bosses for chapters 10..19: built on first use, the same array after.
const std::array<BossDef, 5>& MiniElite();

// Adds Spikes and Enrage to the last phase of every definition; returns the same definitions.
std::span<BossDef> Final(std::span<BossDef> defs);

}  // namespace BossDefs
}  // namespace lumo
