#pragma once
#include <string>

namespace lumo::soak {

// The faults a run is played under; each run takes one, in turn.
enum class Mode {
    Mixed,         // lost, late and doubled answers, network errors, switches, random kills
    Doubled,       // every answer comes twice, and the next code goes out as soon as one arrives
    Switching,     // sign-out and account switches right after answers, while uploads are out
    KillAtStep,    // SIGKILL at one file-system step of a grant's two saves
    HostileCloud,  // the account's cloud copy is replaced by an empty, damaged or huge snapshot
};
inline constexpr int ModeCount = 5;
const char* ModeName(Mode mode);

struct SessionPlan {
    std::string dir;
    int seed = 0;
    int steps = 0;          // 0: a recovery session
    int killAtReceipt = 0;  // n > 0: SIGKILL right after the n-th receipt save
    Mode mode = Mode::Mixed;
    int killAtStep = 0;     // KillAtStep: the file-system call, counted from the first granted answer
    bool retry = false;     // a recovery session redeems again what the host used up and it lacks
};

// One redemption session in this process, on the data folder dir, with the real gift-code service,
// inventory, save and desktop host: steps random redemptions (valid, used, unknown codes and
// account switches) from seed, under the plan's mode. A recovery session (steps 0) is a player
// who comes back: it visits every account (receipts replay at sign-in) and, with retry, each
// redeems again every code the host used up for it that its ledger lacks. Retrying is what a
// player does after a crash or a lost answer; runs without either do not retry, so that a grant
// lost any other way shows.
// Every save is checked against the ledger; violations are appended to dir/violations.log, every
// granted key to dir/granted.log, and the key of every answer whose receipt was saved (from then on
// the game owes that grant) to dir/promised.log. Returns the process's exit status.
int RunSession(const SessionPlan& plan);

}  // namespace lumo::soak
