#pragma once
#include <string>
#include <string_view>

#include "engine/core/EngineRandom.h"
#include "shared/Color.h"
#include "ui/Ui.h"

namespace lumo::ScreenKit {

inline constexpr Color White{1, 1, 1, 1};

// c moved the share t of the way towards white.
inline Color Whiter(Color c, float t) { return Ui::Towards(c, White, t); }

// text followed by n: "x" and 12 give "x12" (appended, which also keeps GCC's restrict warning away).
inline std::string With(std::string_view text, long long n) {
    std::string s(text);
    s += std::to_string(n);
    return s;
}

// A uniform whole number in lo..hi from the engine's general random source.
inline int RandomInt(int lo, int hi) {
    const int n = lo + static_cast<int>(EngineRandom::Value() * static_cast<float>(hi - lo + 1));
    return n > hi ? hi : n;
}

}  // namespace lumo::ScreenKit
