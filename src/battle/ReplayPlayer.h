#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleDriver.h"
#include "battle/Perks.h"
#include "battle/Replay.h"
#include "battle/ReplayCodec.h"

namespace lumo {

// Plays a replay back: builds the battle the run began with (and in an endless run each next wave's,
// as the game screen does when a chip is taken), applies the recorded events and steps in order, and
// compares every recorded hash with the battle's own.
//
// Next() plays one step: the events recorded before it, the aim, then the battle step through a
// driver whose events go to onFx. A journal the battle cannot follow (a chip while the wave is still
// playing, a chip that was not offered) stops playback with Error() set; a differing hash does not
// stop it, it is counted and the first one is kept. The replay must outlive the player.
//
// B() changes when a new wave starts (Battles() counts them): a view showing the battle begins the
// new one then. The previous battle lives until the next wave or the player's end, so a view that
// still holds it is never left dangling mid-frame.
class ReplayPlayer {
public:
    explicit ReplayPlayer(const Replay& replay);

    Battle& B() { return *battle; }
    const Battle& B() const { return *battle; }
    int Wave() const { return wave; }
    int Battles() const { return battles; }

    // false once the journal has ended (or playback stopped on an error): nothing was played.
    template <typename OnFx>
    bool Next(OnFx&& onFx) {
        float dt = 0, angle = 0;
        if (!Decode(dt, angle)) return false;
        lastDt = dt;
        Aim(dt, angle);
        driver->Step(dt, onFx);
        return true;
    }
    bool Next() {
        return Next([](const Fx&) {});
    }

    bool Done() const { return done; }
    // The frame time of the step Next played last, as recorded.
    float LastDt() const { return lastDt; }
    int64_t StepsPlayed() const { return steps; }
    int64_t HashesChecked() const { return checked; }
    int64_t Mismatches() const { return mismatches; }
    // The first step after which the battle's hash differed from the recorded one (1-based), and the
    // battle's time then; 0 while every hash matched.
    int64_t FirstMismatchStep() const { return firstMismatchStep; }
    float FirstMismatchTime() const { return firstMismatchTime; }
    // Every hash matched, the final one included, and the journal was followed to its end.
    bool Matched() const { return done && error.empty() && mismatches == 0; }
    const std::string& Error() const { return error; }

private:
    // Applies the events up to the next step and reads that step; false at the end or on an error.
    bool Decode(float& dt, float& angle);
    void Aim(float dt, float angle);
    void Check(uint64_t recorded);
    bool TakeChip(int index);
    void Start(std::unique_ptr<Battle> next);

    const Replay& r;
    ReplayCodec::In in;
    Perks perks;
    std::unique_ptr<Battle> battle;
    std::unique_ptr<Battle> previous;
    std::optional<BattleDriver> driver;
    uint32_t dtBits = 0;
    uint32_t angleBits = 0;
    int wave = 1;
    int battles = 0;
    float lastDt = 0;
    int64_t steps = 0;
    int64_t checked = 0;
    int64_t mismatches = 0;
    int64_t firstMismatchStep = 0;
    float firstMismatchTime = 0;
    bool done = false;
    std::string error;
};

}  // namespace lumo
