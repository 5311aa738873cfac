/*
 * Gives three redemption outcomes explicit integer values, with zero for success.
 */
#pragma once

namespace lumo::TarvoSDK {

enum class RedeemOutcome : int { Success = 0, Failed = 1, TimedOut = 2 };

}  // namespace lumo::TarvoSDK
