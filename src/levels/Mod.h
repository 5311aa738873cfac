/*
 * Packs boss behaviours into one integer as single-bit flags, joined with | and tested with Has.
 * Patrol | Slam is 1 | 128 = 129.
 */
#pragma once
#include <cstdint>

namespace lumo {

// Boss behaviour flags; each boss phase is one combination.
enum class Mod : int32_t {
    None = 0,
    Patrol = 1,
    Spikes = 2,
    Side = 4,
    Top = 8,
    Drones = 16,
    Pincer = 32,
    Charge = 64,
    Slam = 128,
    Mason = 256,
    Rotor = 512,
    Guard = 1024,
    Twin = 2048,
    Regrow = 4096,
    Blink = 8192,
    Enrage = 16384,
    Mines = 32768,
    Cluster = 65536,
    Wave = 131072,
};

constexpr Mod operator|(Mod a, Mod b) { return static_cast<Mod>(static_cast<int32_t>(a) | static_cast<int32_t>(b)); }
constexpr Mod operator&(Mod a, Mod b) { return static_cast<Mod>(static_cast<int32_t>(a) & static_cast<int32_t>(b)); }
// One shared bit is enough, so a combined m asks for any of its flags, and None gives false.
constexpr bool Has(Mod set, Mod m) { return (static_cast<int32_t>(set) & static_cast<int32_t>(m)) != 0; }

}  // namespace lumo
