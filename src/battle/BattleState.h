/*
 * Names the three states of a battle, stored as 32-bit values.
 */
#pragma once
#include <cstdint>

namespace lumo {

enum class BattleState : int32_t { Playing = 0, Won = 1, Lost = 2 };

}  // namespace lumo
