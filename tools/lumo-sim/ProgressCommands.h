#pragma once

namespace lumo {

// `lumo-sim json`: reads standard input, prints "ok " + the value written back, or "error " +
// the reader's message. Exit code 0 or 1.
int RunJsonCommand(int argc, char** argv);

// `lumo-sim rewards`: reads a server reward list from standard input and prints the parsed
// rewards as itemId:amount, one per line; skipped entries are logged on standard error.
int RunRewardsCommand(int argc, char** argv);

}  // namespace lumo
