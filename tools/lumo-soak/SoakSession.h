#pragma once
#include <string>

namespace lumo::soak {

// One redemption session in this process, on the data folder dir, with the real gift-code service,
// inventory, save and desktop host: steps random redemptions (valid, used, unknown codes and
// account switches) from seed. killAtReceipt = n > 0 kills the process with SIGKILL right after
// its n-th receipt save, before the grant's save. steps = 0 is a recovery session: it signs in
// (which replays receipts) and visits every account that still has receipts.
// Every save is checked against the ledger; violations are appended to dir/violations.log, every
// granted key to dir/granted.log, and the key of every answer whose receipt was saved (from then on
// the game owes that grant) to dir/promised.log. Returns the process's exit status.
int RunSession(const std::string& dir, int seed, int steps, int killAtReceipt);

}  // namespace lumo::soak
