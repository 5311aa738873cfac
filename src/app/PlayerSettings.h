#pragma once
#include "view/SoundSettings.h"
#include "view/ViewSettings.h"

namespace lumo {

struct SaveData;
class BattleView;

// The player's options as the presentation takes them: the save holds them, the audio, the screen
// feel and the battle view are handed them (they never read the save).
namespace PlayerSettings {

SoundSettings Sound(const SaveData& d);
ViewSettings View(const SaveData& d);
// Hands the record's options to Sfx, PostFx (when it exists) and stage (when given).
void Apply(const SaveData& d, BattleView* stage);

}  // namespace PlayerSettings
}  // namespace lumo
