#pragma once
#include <string_view>

namespace lumo {

// The game's version, written into what it records (replays) so a reader can say where a file came
// from.
inline constexpr std::string_view GameVersion = "1.0.0";

}  // namespace lumo
