/*
 * Reads the sound and music switches from the save data on request.
 */
#include "view/SoundSettings.h"

#include "progress/SaveManager.h"

namespace lumo::SoundSettings {

bool SoundOn() { return SaveManager::Data().sound; }
bool MusicOn() { return SaveManager::Data().music; }

}  // namespace lumo::SoundSettings
