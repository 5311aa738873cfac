#pragma once
#include <cstdint>

namespace lumo {

// The named eases of the tween facility: t in 0..1 maps to progress (0 at the start value, 1 at
// the end; back eases overshoot). Flash makes `amplitude` triangular flashes (rounded down, at
// least 1) between the start and end values, each later flash weaker by `period` (0..1) of the
// first one's height; it ends at the start value after an even count and at the end value after
// an odd one. Tweens that name no ease use Default (OutQuad).
enum class Ease : uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InBack, OutBack, InOutBack,
    Flash,
};

namespace Eases {

constexpr Ease Default = Ease::OutQuad;
float Evaluate(Ease e, float t, float amplitude = 0, float period = 0);

}  // namespace Eases
}  // namespace lumo
