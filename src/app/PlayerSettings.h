#pragma once
#include "view/SoundSettings.h"
#include "view/ViewSettings.h"

namespace lumo {

struct SaveData;
class BattleView;

// The player's options as the presentation takes them: the save holds them, the audio, the screen
// feel and the battle view are handed them (they never read the save).
namespace PlayerSettings {

// With the display's rate the battle still steps 1/60 s at a time.
inline constexpr float BattleStep = 1.0f / 60;

SoundSettings Sound(const SaveData& d);
// The frame rate the host is to aim for: 60, or the display's own when that is faster (0, the
// display's pace, where the host cannot tell its rate).
int FrameRate(const SaveData& d);
ViewSettings View(const SaveData& d);
// Hands the record's options to Sfx, PostFx (when it exists) and stage (when given).
void Apply(const SaveData& d, BattleView* stage);

}  // namespace PlayerSettings
}  // namespace lumo
