#pragma once
#include <cstdint>

namespace lumo {

enum class ShakeLevel : uint8_t { Off = 0, Low = 1, Full = 2 };
enum class ColourVision : uint8_t { Standard = 0, Deuteranopia = 1, Protanopia = 2, Tritanopia = 3 };

// The player's options for what the screen does. The view never reads the save: the application
// root hands these to PostFx and the battle view at start and whenever they change. The defaults
// are the game's own look.
struct ViewSettings {
    ShakeLevel shake = ShakeLevel::Full;
    bool reduceFlashing = false;
    ColourVision vision = ColourVision::Standard;
    // 0: the battle steps by each frame's time, as ever; else in whole steps of this many seconds
    // (a display faster than 60 Hz plays the battle a 60 Hz one does).
    float battleStep = 0;

    bool operator==(const ViewSettings&) const = default;
};

}  // namespace lumo
