/*
 * Turns a save record into what the audio, the view and the host's frame pacing take. Sound, View
 * and FrameRate only compute from the record; Apply runs all three and pushes the results out, so
 * a changed option takes effect through Apply.
 */
#include "app/PlayerSettings.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "progress/SaveData.h"
#include "ui/Ui.h"
#include "view/PostFx.h"
#include "view/Sfx.h"
#include "view/battle/BattleView.h"

namespace lumo::PlayerSettings {

SoundSettings Sound(const SaveData& d) {
    // The cast comes before the division; dividing two ints would drop the fraction and turn
    // partial volumes into 0.
    const auto share = [](int volume) { return static_cast<float>(volume) / SaveData::MaxVolume; };
    return {d.sound, d.music, share(d.soundVolume), share(d.musicVolume)};
}

ViewSettings View(const SaveData& d) {
    ViewSettings v;
    v.shake = static_cast<ShakeLevel>(d.shake);
    v.reduceFlashing = d.reduceFlashing;
    v.vision = static_cast<ColourVision>(d.colourVision);
    v.battleStep = d.matchDisplayRate ? BattleStep : 0;
    return v;
}

void Apply(const SaveData& d, BattleView* stage) {
    Sfx::SetSettings(Sound(d));
    const ViewSettings v = View(d);
    if (PostFx::I) PostFx::I->settings = v;
    BattleView::UseVision(v.vision);
    if (stage) stage->settings = v;
    Ui::SetTextScale(static_cast<float>(d.textSize) / 100);
    Application::SetTargetFrameRate(FrameRate(d));
}

int FrameRate(const SaveData& d) {
    if (!d.matchDisplayRate) return 60;
    const int display = Application::DisplayRate();
    // A 144 Hz display gives 144, a 50 Hz one still 60.
    return display > 0 ? std::max(60, display) : 0;  // 0: the display's own pace
}

}  // namespace lumo::PlayerSettings
