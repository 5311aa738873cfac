#pragma once
#include <array>
#include <functional>
#include <memory>

#include "battle/Replay.h"
#include "battle/ReplayPlayer.h"
#include "engine/core/Component.h"

namespace lumo {

class BattleView;
class Button;
class Image;
class Label;
class RectTransform;

// The screen that watches a recorded run: the root's battle view draws the replay's battle and
// this screen steps it from the journal, on unscaled time at 1x, 2x or 4x, handing the events to
// the view for its effects and sounds. A small HUD pauses, changes the speed and exits back where
// the player came from. When a recorded hash differs from the battle's, the screen says plainly
// that the replay is from another version, and plays on. Lives on the rect "Replay" that
// App::WatchReplay creates; destroyed by the next screen switch.
class ReplayScreen : public Component {
public:
    static constexpr std::array<float, 3> Speeds = {1, 2, 4};
    static constexpr const char* OtherVersion = "This replay is from another version";
    // Steps a frame may play at most, so a long hitch at 4x catches up over a few frames.
    static constexpr int MaxStepsPerFrame = 32;

    // replay is kept by the screen; exit runs when the player leaves (the root switches screens).
    void Begin(Replay replay, std::function<void()> exit);

    void TogglePause();
    void NextSpeed();
    void Exit();
    // Hands the replay to the player as a file, where the platform can (FileExchange).
    void Save();

    bool Paused() const { return paused; }
    float Speed() const { return Speeds[speed]; }
    const ReplayPlayer* Player() const { return player.get(); }
    // The other-version notice is showing.
    bool Differs() const;

    void Update() override;
    void OnDestroy() override;

private:
    void BuildHud();
    void ShowHud();

    std::unique_ptr<Replay> replay;
    std::unique_ptr<ReplayPlayer> player;
    std::function<void()> exit;
    BattleView* stage = nullptr;
    RectTransform* root = nullptr;
    int shownBattle = 0;
    float ahead = 0;  // seconds of replay owed to the wall clock
    size_t speed = 0;
    bool paused = false;
    bool finished = false;

    Label* title = nullptr;
    Label* speedText = nullptr;
    Label* pauseText = nullptr;
    Label* notice = nullptr;
    Image* progress = nullptr;
};

}  // namespace lumo
