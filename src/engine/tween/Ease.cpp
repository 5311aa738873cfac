/*
 * Turns a tween's progress into an eased value, with no state kept between calls. Evaluate clamps
 * the progress to 0..1, then hands it to a tweeny curve through Run or to the local Flash, the one
 * ease that reads amplitude and period. The back eases can leave 0..1 on the way.
 */
#include "engine/tween/Ease.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cmath>

namespace lumo::Eases {
namespace {

template <typename E>
float Run(const E&, float t) {
    return E::template run<float>(t, 0.0f, 1.0f);
}

// Ramps up and down in n legs, each weaker by period / n. With amplitude 3, period 0.5 and t 0.5,
// steps is 1.5, so leg 1 is halfway down: 0.5 * (1 - 0.5 / 3), about 0.42.
float Flash(float t, float amplitude, float period) {
    const int n = std::max(1, static_cast<int>(amplitude));
    if (t >= 1) return n % 2 == 1 ? 1.0f : 0.0f;
    const float steps = t * static_cast<float>(n);
    const int k = std::min(n - 1, static_cast<int>(steps));
    const float u = steps - static_cast<float>(k);
    const float weight = 1 - std::clamp(period, 0.0f, 1.0f) * static_cast<float>(k) / static_cast<float>(n);
    return (k % 2 == 0 ? u : 1 - u) * weight;
}

}  // namespace

// The classic eases come from tweeny; each one equals the textbook formula (out-back with the
// usual overshoot 1.70158, in-out sine as (1 - cos(pi t)) / 2).
float Evaluate(Ease e, float t, float amplitude, float period) {
    t = std::clamp(t, 0.0f, 1.0f);
    using tweeny::easing;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return Run(easing::quadraticIn, t);
        case Ease::OutQuad: return Run(easing::quadraticOut, t);
        case Ease::InOutQuad: return Run(easing::quadraticInOut, t);
        case Ease::InCubic: return Run(easing::cubicIn, t);
        case Ease::OutCubic: return Run(easing::cubicOut, t);
        case Ease::InOutCubic: return Run(easing::cubicInOut, t);
        case Ease::InSine: return Run(easing::sinusoidalIn, t);
        case Ease::OutSine: return Run(easing::sinusoidalOut, t);
        case Ease::InOutSine: return Run(easing::sinusoidalInOut, t);
        case Ease::InBack: return Run(easing::backIn, t);
        case Ease::OutBack: return Run(easing::backOut, t);
        case Ease::InOutBack: return Run(easing::backInOut, t);
        case Ease::Flash: return Flash(t, amplitude, period);
    }
    return t;
}

}  // namespace lumo::Eases
