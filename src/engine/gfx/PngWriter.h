#pragma once
#include <span>
#include <string>

#include "shared/Color.h"

namespace lumo {

// Writes RGBA8 pixels given bottom row first (the engine's order) as a PNG with the top row
// first. False (with a log line) when the file cannot be written or the size does not match.
bool WritePng(const std::string& path, int width, int height, std::span<const Color32> pixels);

}  // namespace lumo
