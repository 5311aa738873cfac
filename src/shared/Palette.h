#pragma once
#include <array>

#include "shared/Color.h"

// The game's eleven tint colours. The level's tint bytes index Tints (cyan 0 to teal 10); the
// battle view draws cells and effects in them, and the UI kit's accents of the same names are
// these colours, so both read them from here.
namespace lumo::Palette {

inline constexpr Color32 Cyan{0, 229, 255, 255};
inline constexpr Color32 Green{57, 255, 20, 255};
inline constexpr Color32 Yellow{255, 230, 0, 255};
inline constexpr Color32 Orange{255, 122, 0, 255};
inline constexpr Color32 Magenta{255, 43, 214, 255};
inline constexpr Color32 Purple{157, 75, 255, 255};
inline constexpr Color32 Red{255, 34, 68, 255};
inline constexpr Color32 Steel{184, 196, 216, 255};
inline constexpr Color32 Gold{255, 200, 0, 255};
inline constexpr Color32 Blue{43, 123, 255, 255};
inline constexpr Color32 Teal{0, 255, 190, 255};

inline constexpr std::array<Color32, 11> Tints{Cyan, Green, Yellow, Orange, Magenta, Purple,
                                               Red,  Steel, Gold,   Blue,   Teal};

// For each kind of colour vision deficiency, eleven tints in the same roles that stay apart as that
// eye sees them (the battle view's colour vision option; its tests check the distances).
inline constexpr std::array<Color32, 11> DeuteranopiaTints{{
    {97, 216, 217, 255}, {80, 255, 0, 255}, {255, 255, 139, 255}, {226, 100, 0, 255},
    {201, 0, 161, 255}, {153, 70, 255, 255}, {204, 0, 53, 255}, {66, 118, 201, 255},
    {159, 200, 113, 255}, {188, 167, 255, 255}, {0, 255, 191, 255},
}};
inline constexpr std::array<Color32, 11> ProtanopiaTints{{
    {0, 201, 252, 255}, {45, 255, 16, 255}, {255, 210, 94, 255}, {250, 116, 0, 255},
    {213, 0, 234, 255}, {255, 178, 122, 255}, {255, 68, 101, 255}, {220, 238, 255, 255},
    {203, 99, 58, 255}, {102, 147, 255, 255}, {14, 255, 206, 255},
}};
inline constexpr std::array<Color32, 11> TritanopiaTints{{
    {0, 181, 207, 255}, {52, 255, 15, 255}, {234, 179, 0, 255}, {180, 204, 167, 255},
    {255, 0, 204, 255}, {148, 72, 255, 255}, {255, 39, 70, 255}, {239, 118, 160, 255},
    {255, 230, 44, 255}, {0, 106, 232, 255}, {173, 255, 181, 255},
}};

}  // namespace lumo::Palette
