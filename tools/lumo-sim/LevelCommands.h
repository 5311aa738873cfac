#pragma once
#include <string>

#include "levels/LevelData.h"

namespace lumo {

// `lumo-sim level N [--json | --ascii]`; argv[0] is "level". Returns the exit code (2 on bad
// arguments).
int RunLevelCommand(int argc, char** argv);

// One JSON object describing a level; floats are written shortest-round-trip for float.
std::string LevelJson(const LevelData& level);

// The grid as text, top row first, with row numbers, the boss band marked and a legend.
std::string LevelAscii(const LevelData& level);

// The character LevelAscii draws for a cell kind.
char KindChar(CellKind kind);

}  // namespace lumo
