#pragma once

// The player's sound and music switches as Sfx reads them, from the save record.
namespace lumo::SoundSettings {

bool SoundOn();
bool MusicOn();

}  // namespace lumo::SoundSettings
