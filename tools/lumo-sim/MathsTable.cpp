#include "MathsTable.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "battle/Balance.h"
#include "battle/BattleDriver.h"
#include "battle/ReplayCodec.h"
#include "shared/MathUtil.h"

namespace lumo {

namespace {

void Line(std::string& out, const char* fn, float a, float b, float result) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %08" PRIx32 " %08" PRIx32 " -> %08" PRIx32 "\n", fn, ReplayCodec::Bits(a),
                  ReplayCodec::Bits(b), ReplayCodec::Bits(result));
    out += text;
}

}  // namespace

std::string MathsTable() {
    std::string out;
    // Angles: the aim, the laser fan and the shard rings (a few turns either way), then the
    // wobbles driven by time (k x time, up to hours of play).
    for (int i = 0; i <= 240; i++) {
        const float a = -4.0f + 11.0f * static_cast<float>(i) / 240;
        Line(out, "Sin", a, 0, Sin(a));
        Line(out, "Cos", a, 0, Cos(a));
    }
    for (int i = 1; i <= 120; i++) {
        const float a = 0.37f * static_cast<float>(i * i * i) / 8;
        Line(out, "Sin", a, 0, Sin(a));
        Line(out, "Cos", a, 0, Cos(a));
    }
    // The aim towards a point (x from the gun, y at least 6 above it) and a bullet's heading.
    for (int i = 0; i <= 24; i++) {
        for (int j = 0; j <= 16; j++) {
            const float x = -70.0f + 140.0f * static_cast<float>(i) / 24;
            const float y = -70.0f + 150.0f * static_cast<float>(j) / 16;
            Line(out, "Atan2", x, y, Atan2(x, y));
        }
    }
    // The fire rate's power of the Rapid level.
    for (int lv = 0; lv <= Balance::MaxPower; lv++) {
        Line(out, "Pow", Balance::RapidFactor, static_cast<float>(lv), Pow(Balance::RapidFactor, static_cast<float>(lv)));
    }
    // The aim's easing: e^(-k dt) for both rates over frame times from a millisecond to a hitch.
    for (float k : {BattleDriver::AutoAimRate, BattleDriver::TargetAimRate}) {
        // The inputs come from plain arithmetic, the same everywhere, never from the library.
        float dt = 0.001f;
        for (int i = 0; i <= 80; i++, dt *= 1.125f) {
            Line(out, "Exp", -k, dt, static_cast<float>(std::exp(static_cast<double>(-k * dt))));
        }
    }
    return out;
}

int RunMathsCommand(int, char**) {
    std::fputs(MathsTable().c_str(), stdout);
    return 0;
}

}  // namespace lumo
