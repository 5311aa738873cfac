/*
 * Supplies one neutral Perks, built on the first call and shared afterwards.
 */
#include "battle/Perks.h"

namespace lumo {

const Perks& Perks::None() {
    static const Perks none;
    return none;
}

}  // namespace lumo
