/*
 * Packs wave modifiers into one integer, a bit each: PhasedWalls | Rush is 4 | 16 = 20.
 */
#pragma once
#include <cstdint>

namespace lumo {

// Endless-wave modifiers (a flag set).
enum class Mutator : int32_t {
    None = 0,
    DoubleShards = 1,
    FastBoss = 2,
    PhasedWalls = 4,
    Armored = 8,
    Rush = 16,
};

constexpr Mutator operator|(Mutator a, Mutator b) {
    return static_cast<Mutator>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr Mutator operator&(Mutator a, Mutator b) {
    return static_cast<Mutator>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
// True when at least one bit is shared, so testing for None gives false.
constexpr bool Has(Mutator set, Mutator m) { return (static_cast<int32_t>(set) & static_cast<int32_t>(m)) != 0; }

}  // namespace lumo
