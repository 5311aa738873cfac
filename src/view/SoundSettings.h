#pragma once

namespace lumo {

// The player's sound and music switches and volumes (0..1; a switch that is off is silent whatever
// its volume). The view never reads the save: the application root hands these to Sfx at start
// and whenever the save changes.
struct SoundSettings {
    bool sound = true;
    bool music = true;
    float soundVolume = 1;
    float musicVolume = 1;

    bool SoundHeard() const { return sound && soundVolume > 0; }
    bool MusicHeard() const { return music && musicVolume > 0; }
};

}  // namespace lumo
