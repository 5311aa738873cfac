#pragma once
#include <cstdint>

namespace lumo {

// The power-up a gate grants; also the index into the battle's power levels.
enum class GateType : int32_t {
    Multi = 0,
    Rapid = 1,
    Lightning = 2,
    Laser = 3,
    Missile = 4,
    Pierce = 5,
    Shield = 6,
    Shrapnel = 7,
    Wingman = 8,
    Plasma = 9,
    Count = 10,
};

inline constexpr int GateTypeCount = static_cast<int>(GateType::Count);

// The member's own name ("Multi"); "?" outside the enumeration.
const char* GateTypeName(GateType g);
// The gate type of a name, case-insensitive; Count when none matches.
GateType GateTypeFromName(const char* name);

}  // namespace lumo
