#pragma once
#include <string>

namespace lumo {

class Battle;

// The battle's invariants: an empty string when they hold, else a description of the first one
// broken. Used by the headless simulator's --check and by tests.
std::string CheckInvariants(const Battle& b);

}  // namespace lumo
