#pragma once
#include <cstdint>

namespace lumo {

// The engine's global random value, for effects that need no reproducibility. Seeded from the
// clock at start; Seed makes it repeatable (tests).
namespace EngineRandom {

float Value();           // [0, 1)
float Range(float a, float b);
void Seed(int32_t seed);

}  // namespace EngineRandom
}  // namespace lumo
