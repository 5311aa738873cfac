/*
 * Converts gate types to names and back through one table, whose order must follow the
 * enumeration's values.
 */
#include "levels/GateType.h"

#include <strings.h>

namespace lumo {

namespace {
const char* const Names[GateTypeCount] = {"Multi",  "Rapid",  "Lightning", "Laser",   "Missile",
                                          "Pierce", "Shield", "Shrapnel",  "Wingman", "Plasma"};
}  // namespace

const char* GateTypeName(GateType g) {
    const int i = static_cast<int>(g);
    // Count is 10, one past the table, so it gives "?".
    return i >= 0 && i < GateTypeCount ? Names[i] : "?";
}

GateType GateTypeFromName(const char* name) {
    for (int i = 0; i < GateTypeCount; i++) {
        if (strcasecmp(name, Names[i]) == 0) return static_cast<GateType>(i);
    }
    return GateType::Count;
}

}  // namespace lumo
