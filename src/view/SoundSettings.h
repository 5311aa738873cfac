#pragma once

namespace lumo {

// The player's sound and music switches. The view never reads the save: the application root hands
// these to Sfx at start and whenever the save changes.
struct SoundSettings {
    bool sound = true;
    bool music = true;
};

}  // namespace lumo
