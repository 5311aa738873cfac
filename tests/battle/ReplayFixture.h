#pragma once
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleDriver.h"
#include "battle/EndlessChips.h"
#include "battle/ReplayWriter.h"
#include "levels/Endless.h"
#include "levels/LevelGen.h"
#include "shared/Random.h"

namespace lumo::testing {

// A run played the way the game screen plays one: a jittery frame clock with hitches beyond the
// step limit, a finger that drags now and then, items and overdrive pressed, a revive after a loss
// and, in endless, the first chip offered after every won wave. Everything it does is recorded.
struct ReplayScenario {
    const char* name = "";
    int level = 1;  // above Balance::Levels: an endless run of `waves` waves
    int waves = 1;
    int runSeed = 7;
    float viewTop = 78;
    BattleDriver::AimMode aim = BattleDriver::AimMode::Target;
    int upgrades = 0;  // every upgrade at this level
    float seconds = 20;  // per wave
    bool items = false;
    bool revive = false;
};

inline void PrintTo(const ReplayScenario& s, std::ostream* os) { *os << s.name; }

struct RecordedRun {
    std::string file;
    uint64_t finalHash = 0;  // the journal's (CheckHash)
    uint64_t stateHash = 0;
    int wave = 1;
    int64_t steps = 0;
    int64_t firstHashStep = 0;  // the step after which the first hash was written
    int overdrives = 0;
    BattleState state = BattleState::Playing;
};

inline RecordedRun RecordScenario(const ReplayScenario& s) {
    ReplayHeader h;
    h.gameVersion = "test";
    h.level = s.level;
    h.runSeed = s.runSeed;
    h.loadout.dmgLv = h.loadout.fireLv = h.loadout.shieldLv = h.loadout.chargeLv = s.upgrades;
    h.viewTop = s.viewTop;
    h.aimMode = s.aim;
    const bool endless = h.Endless();

    Perks perks;
    Loadout lo = h.loadout;
    lo.perks = endless ? &perks : nullptr;
    RecordedRun out;
    auto b = std::make_unique<Battle>(endless ? Endless::Generate(1, s.runSeed) : LevelGen::Generate(s.level), lo);
    b->ViewTop = s.viewTop;
    ReplayWriter w(h);
    std::optional<BattleDriver> d;
    d.emplace(*b, s.aim);
    d->recorder = &w;
    Random clock(11);
    bool revived = false;
    for (int wave = 1;; wave++) {
        for (int i = 0; b->time < s.seconds && i < 20000; i++) {
            // 60 Hz with up to 0.4 ms of jitter, and a hitch now and then.
            const float dt = i % 241 == 240 ? 0.09f : 1 / 60.0f + static_cast<float>(clock.Next(800)) * 5e-7f;
            if (i % 3 != 0) d->aimTarget = {18 + 15 * std::sin(i * 0.011f), 30 + 10 * std::cos(i * 0.007f)};
            if (s.items && i == 200) {
                w.Event(ReplayEvent::Emp);
                b->UseEmp();
            }
            if (s.items && i == 420) {
                w.Event(ReplayEvent::Freeze);
                b->UseFreeze();
            }
            if (s.items && i == 650) {
                w.Event(ReplayEvent::Orbital);
                b->UseOrbital();
            }
            if (s.items && b->OverdriveReady() && b->TryOverdrive()) {
                w.Event(ReplayEvent::Overdrive);
                out.overdrives++;
            }
            if (s.revive && !revived && b->state == BattleState::Lost) {
                revived = true;
                w.Event(ReplayEvent::Revive);
                b->Revive();
            }
            d->Frame(dt);
            if (out.firstHashStep == 0 && b->time >= ReplayWriter::HashEvery) out.firstHashStep = w.Steps();
            if (b->state == BattleState::Won) break;
        }
        if (!endless || wave >= s.waves || b->state != BattleState::Won) break;
        Random offerRng(Endless::OfferSeed(s.runSeed, wave));
        const Chip chip = Endless::Offer(offerRng).front();
        for (size_t k = 0; k < Endless::Chips.size(); k++) {
            if (Endless::Chips[k].name == chip.name) w.Event(ReplayEvent::Chip, static_cast<int>(k));
        }
        chip.apply(perks);
        if (chip.now) chip.now(*b);
        const Carry carried = b->Carry();
        d.reset();
        b = std::make_unique<Battle>(Endless::Generate(wave + 1, s.runSeed), lo, &carried);
        b->ViewTop = s.viewTop;
        d.emplace(*b, s.aim);
        d->recorder = &w;
        out.wave = wave + 1;
    }
    out.steps = w.Steps();
    out.finalHash = b->CheckHash();
    out.stateHash = b->StateHash();
    out.state = b->state;
    out.file = w.Finish(*b);
    return out;
}

}  // namespace lumo::testing
