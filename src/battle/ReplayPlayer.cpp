/*
 * Turns a verified journal back into a running battle. One cursor walks the journal: events act on
 * the current battle as they are met, and the next step record ends the walk and supplies the dt
 * and angle to aim and step with. The bit deltas add up across the whole run, wave changes
 * included, so records must be consumed in order from the start. A taken chip swaps in the next
 * wave's battle and a new driver, while the perks and counters carry on.
 */
#include "battle/ReplayPlayer.h"

#include <algorithm>
#include <vector>

#include "battle/EndlessChips.h"
#include "levels/Endless.h"
#include "levels/LevelGen.h"

namespace lumo {

ReplayPlayer::ReplayPlayer(const Replay& replay) : r(replay), in(replay.journal), wave(replay.header.wave) {
    const ReplayHeader& h = r.header;
    // Chips are applied in the order taken. They reach the battle through the perks pointer set
    // below, which stays null for a campaign level.
    for (uint8_t chip : h.chips) Endless::Chips[chip].apply(perks);
    Loadout lo = h.loadout;
    lo.perks = h.Endless() ? &perks : nullptr;
    Start(std::make_unique<Battle>(h.Endless() ? Endless::Generate(wave, h.runSeed) : LevelGen::Generate(h.level), lo));
    for (GateType g : h.grants) battle->Grant(g);
}

void ReplayPlayer::Start(std::unique_ptr<Battle> next) {
    next->ViewTop = r.header.viewTop;
    // The driver goes first, as it was built on the battle being retired. Moving that battle into
    // previous frees the one from the wave before it.
    driver.reset();
    previous = std::move(battle);
    battle = std::move(next);
    // Aim sets the gun's angle before the driver steps, so the driver runs in Hold whatever mode
    // was recorded; easing here as well would turn the gun twice.
    driver.emplace(*battle, BattleDriver::AimMode::Hold);
    driver->maxStep = r.header.maxStep;
    battles++;
}

void ReplayPlayer::Aim(float dt, float angle) {
    Battle& b = *battle;
    switch (r.header.aimMode) {
        case BattleDriver::AimMode::Hold: b.aim = angle; break;
        case BattleDriver::AimMode::Target: b.aim = BattleDriver::Eased(b.aim, angle, BattleDriver::TargetAimRate, dt); break;
        case BattleDriver::AimMode::Auto: b.aim = BattleDriver::Eased(b.aim, angle, BattleDriver::AutoAimRate, dt); break;
    }
}

// A hash record follows the step it describes, so one met while looking for step 61 is checked
// with steps at 60.
void ReplayPlayer::Check(uint64_t recorded) {
    checked++;
    if (battle->CheckHash() == recorded) return;
    if (mismatches++ == 0) {
        firstMismatchStep = steps;
        firstMismatchTime = battle->time;
    }
}

// As the game screen does after a won wave: the chip changes the run's perks and may act on the
// battle, whose carry then starts the next wave.
bool ReplayPlayer::TakeChip(int index) {
    if (battle->state != BattleState::Won) {
        error = "a chip taken at step " + std::to_string(steps) + " while wave " + std::to_string(wave) +
                " was not won";
        return false;
    }
    // The offer is drawn again from the run's seed and the wave just won, so this has to happen
    // before wave goes up.
    Random offerRng(Endless::OfferSeed(r.header.runSeed, wave));
    const std::vector<Chip> offer = Endless::Offer(offerRng);
    const Chip& chip = Endless::Chips[static_cast<size_t>(index)];
    if (std::none_of(offer.begin(), offer.end(), [&](const Chip& c) { return c.name == chip.name; })) {
        error = "chip " + chip.name + " was not offered after wave " + std::to_string(wave);
        return false;
    }
    chip.apply(perks);
    // Acts on the won battle before its carry is taken, so what the chip changes there can reach
    // the next wave.
    if (chip.now) chip.now(*battle);
    const Carry carried = battle->Carry();
    wave++;
    Loadout lo = r.header.loadout;
    lo.perks = &perks;
    Start(std::make_unique<Battle>(Endless::Generate(wave, r.header.runSeed), lo, &carried));
    return true;
}

bool ReplayPlayer::Decode(float& dt, float& angle) {
    if (done) return false;
    // The journal was verified when read: a failed read here means the end.
    for (;;) {
        uint64_t head = 0, v = 0;
        if (!in.Varint(head)) break;
        if ((head & 1) == 0) {
            const uint64_t step = head >> 1;
            // Unsigned addition wraps like the writer's subtraction, which restores the exact
            // float bits. A head of 0 means delta 0 and no angle change: the last dt and angle
            // repeat.
            dtBits += static_cast<uint32_t>(ReplayCodec::UnZigZag(static_cast<uint32_t>(step >> 1)));
            if (step & 1) {
                if (!in.Varint(v)) break;
                angleBits += static_cast<uint32_t>(ReplayCodec::UnZigZag(static_cast<uint32_t>(v)));
            }
            dt = ReplayCodec::FromBits(dtBits);
            angle = ReplayCodec::FromBits(angleBits);
            steps++;
            return true;
        }
        Battle& b = *battle;
        switch (static_cast<ReplayEvent>(head >> 1)) {
            case ReplayEvent::Emp: b.UseEmp(); break;
            case ReplayEvent::Freeze: b.UseFreeze(); break;
            case ReplayEvent::Orbital: b.UseOrbital(); break;
            case ReplayEvent::Overdrive: b.TryOverdrive(); break;
            case ReplayEvent::Revive: b.Revive(); break;
            case ReplayEvent::Grant:
                if (!in.Varint(v)) break;
                b.Grant(static_cast<GateType>(v));
                break;
            case ReplayEvent::Chip:
                if (!in.Varint(v) || !TakeChip(static_cast<int>(v))) {
                    done = true;
                    return false;
                }
                break;
            case ReplayEvent::Hash:
                if (!in.Fixed(v, 8)) break;
                Check(v);
                break;
            case ReplayEvent::End:
                if (in.Fixed(v, 8)) Check(v);
                done = true;
                return false;
        }
    }
    done = true;
    if (error.empty()) error = "the journal ended without its end record";
    return false;
}

}  // namespace lumo
