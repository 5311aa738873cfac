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

}  // namespace lumo::Palette
