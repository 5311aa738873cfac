#pragma once

namespace lumo {

namespace Noise {

// Smooth 2D gradient noise with values in [0, 1]; the same everywhere and on every run.
float Perlin(float x, float y);

}  // namespace Noise
}  // namespace lumo
