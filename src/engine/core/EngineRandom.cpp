#include "engine/core/EngineRandom.h"

#include <chrono>
#include <memory>

#include "shared/Random.h"

namespace lumo::EngineRandom {
namespace {

std::unique_ptr<Random>& Gen() {
    static std::unique_ptr<Random> g = std::make_unique<Random>(
        static_cast<int32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
    return g;
}

}  // namespace

float Value() {
    const auto v = static_cast<float>(Gen()->NextDouble());
    return v < 1.0f ? v : 0.99999994f;  // a double just below 1 may round up to 1 as a float
}

float Range(float a, float b) { return a + (b - a) * Value(); }

void Seed(int32_t seed) { Gen() = std::make_unique<Random>(seed); }

}  // namespace lumo::EngineRandom
