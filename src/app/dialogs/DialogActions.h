#pragma once
#include <string>

namespace lumo {

struct SaveData;

// What the dialogs' buttons do to the player's progress, apart from their widgets. Every change
// goes through the inventory and is saved at once; a refused action changes nothing.
namespace DialogActions {

enum class Purchase { Bought, NotEnoughCredits, Maxed };

// Raises the upgrade's level in the record first, then spends its price with the reason "upgrade",
// so one save write holds both. Unknown k counts as maxed.
Purchase BuyUpgrade(int k);
// One item of the slot, paid for inside the same save write (reason "shop_item").
Purchase BuyItem(int slot);
// Spends the revive price with the reason "revive"; false when the credits do not reach it.
bool TryPayRevive();

// Inverts the save's sound or music flag, saves with the reason "settings" and hands both
// switches to the audio, which starts or stops the music. Returns the new value. Switching on a
// sound whose volume is 0 brings it back at full volume.
bool ToggleSound();
bool ToggleMusic();

// The volume sliders in steps of VolumeStep; their ends are the switches: stepping down to 0 turns
// it off, stepping up from off turns it on at one step. Saved and applied as the switches are.
inline constexpr int VolumeStep = 20;
void StepVolume(bool music, int steps);
// "OFF" while off (or at 0), "ON" at full volume, else the percentage ("60%").
std::string VolumeText(bool music);

// The settings dialog's other options, each a cycle of values.
enum class Option { Shake, Flashing, Colours, TextSize, Hand, Aim, AimSpeed, Vibration, FrameRate };
inline constexpr Option Options[] = {Option::Shake, Option::Flashing, Option::Colours, Option::TextSize, Option::Hand,
                                     Option::Aim, Option::AimSpeed, Option::Vibration, Option::FrameRate};
const char* Caption(Option o);
// The option's value as the dialog shows it ("FULL", "130%").
std::string OptionText(Option o);
// Steps the option to its next value (after the last comes the first), saves with the reason
// "settings" and hands the options on. Returns the new text.
std::string NextOption(Option o);

}  // namespace DialogActions
}  // namespace lumo
