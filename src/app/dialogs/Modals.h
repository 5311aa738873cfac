#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/Chip.h"
#include "shared/Color.h"

namespace lumo {

class GameScreen;
class Modal;
class RectTransform;

// The game's dialogs, each opened on the modal layer through Modal::Open and returned so callers
// and tests can reach it. The run dialogs belong to a running level or endless run and lead back
// into the game screen or through App to another screen; the menu dialogs belong to the home
// screen (the settings also to the pause dialog). Main thread only.
namespace Modals {

// The run dialogs.
Modal* Pause(GameScreen& game);
Modal* Victory(GameScreen& game, int stars, int bonus);
Modal* Defeat(GameScreen& game, bool canRevive);
// Closes itself, then hands the chosen chip to picked; there is no way to decline.
Modal* ChipPick(GameScreen& game, const std::vector<Chip>& offer, std::function<void(const Chip&)> picked);
Modal* EndlessOver(GameScreen& game, int cleared, int bonus);

// The menu dialogs; changed runs when the upgrade bay or the shop is closed.
Modal* Upgrades(std::function<void()> changed);
Modal* Shop(std::function<void()> changed);
Modal* Settings();
Modal* Quit();

// The toast "Not enough credits" and the refusal sound.
void NotEnoughCredits();

// A label on the left and its value on the right, y down from the top of the body.
void StatRow(RectTransform* body, float y, const std::string& label, const std::string& value, Color color);

}  // namespace Modals
}  // namespace lumo
