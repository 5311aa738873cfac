#pragma once
#include <string>
#include <string_view>

namespace lumo {

// JSON text helpers for the simulator's output. Floats are written shortest-round-trip, so they
// read back to the same single-precision value; NaN and infinities become null.
void AppendFloat(std::string& out, float v);
void AppendJsonString(std::string& out, std::string_view s);

}  // namespace lumo
