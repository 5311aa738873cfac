/*
 * Shrinks the screen rect by four insets kept in one static, which are read from the environment
 * on first use unless simulated ones were set before. The screen size is queried on each Get, so a
 * resize needs no reset.
 */
#include "engine/ui/SafeArea.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/gfx/Graphics.h"
#include "shared/Log.h"

namespace lumo::SafeArea {
namespace {

struct Insets {
    bool read = false;
    float top = 0, bottom = 0, left = 0, right = 0;
};

Insets& I() {
    static Insets i;
    return i;
}

void ReadEnvironment(Insets& in) {
    // Set before parsing, so a missing or bad value is neither read nor warned about again.
    in.read = true;
    const char* v = std::getenv("LUMO_SAFE_AREA_INSETS");
    if (!v || !*v) return;
    float t = 0, b = 0, l = 0, r = 0;
    const int n = std::sscanf(v, "%f,%f,%f,%f", &t, &b, &l, &r);
    // Two numbers are enough: "40,20" gives top 40, bottom 20 and no side insets.
    if (n < 2 || t < 0 || b < 0 || l < 0 || r < 0) {
        Log::Warning(std::string("[UI] LUMO_SAFE_AREA_INSETS '") + v + "' is not top,bottom[,left,right] in pixels; ignored");
        return;
    }
    in.top = t, in.bottom = b, in.left = l, in.right = r;
}

}  // namespace

Rect Get() {
    Insets& in = I();
    if (!in.read) ReadEnvironment(in);
    const auto w = static_cast<float>(Graphics::ScreenWidth()), h = static_cast<float>(Graphics::ScreenHeight());
    // Oversized insets give an empty rect, not a negative one: width 100, left 70, right 50 yields
    // x 70, width 0.
    const float x0 = std::min(in.left, w), y0 = std::min(in.bottom, h);
    return {x0, y0, std::max(0.0f, w - in.right - x0), std::max(0.0f, h - in.top - y0)};
}

void SetSimulatedInsets(float top, float bottom, float left, float right) {
    // The leading true marks the insets as read, which keeps the environment from replacing them.
    I() = {true, std::max(0.0f, top), std::max(0.0f, bottom), std::max(0.0f, left), std::max(0.0f, right)};
}

void ResetForTests() { I() = {}; }

}  // namespace lumo::SafeArea
