// Shards and their relatives, cells that act on their own, and wall cells reaching the turret.
#include <algorithm>
#include <cmath>
#include <string>

#include "battle/Balance.h"
#include "battle/BattleRules.h"
#include "shared/Log.h"
#include "shared/MathUtil.h"

namespace lumo {

namespace {

// Creates the shards that threaten the turret, moves them each step, and applies the turret cells,
// healing cells and wall contact. The spawn functions pick a place and a velocity and hand them to
// AddShard, which appends to the shared list b.pools.spikes. StepSpikes then waits out each
// shard's delay, moves it and removes it when it hits the turret or leaves the field, while
// HitSpike and KillSpike remove the ones shot down. Entries are erased from the middle of that
// list, so indices, pointers and references into it do not outlive a removal.
constexpr float Pi = 3.14159265358979f;

// Counter-clockwise by a radians.
Vec2 Turn(Vec2 v, float a) {
    const float c = Cos(a), s = Sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

// Velocity is fixed here, so an aimed shard flies at where the player's centre was at spawn, not
// at launch. The returned pointer leads into the vector and holds only until the next shard is
// added or removed.
Spike* BattleRules::AddShard(Battle& b, int kind, float x, float y, Vec2 vel, float hp, float dmg, float r, float delay,
                             int tint,
                        float homing) {
    // A full list drops the new shard, so a volley can come out short and callers that use the
    // result must test for null.
    if (static_cast<int>(b.pools.spikes.size()) >= ShardCap(b)) return nullptr;
    Spike s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.vx = vel.x;
    s.vy = vel.y;
    s.r = r;
    s.delay = delay;
    s.tint = tint;
    s.dmg = dmg;
    s.homing = homing;
    // Toughness grows with Ch() and the wave: with Ch() at 2 and wave 5 the factor is 1 + 0.44 +
    // 0.2 = 1.64, so 4 hp becomes 6.56.
    s.hp = hp * (1 + 0.22f * b.Ch() + 0.04f * b.L.wave);
    b.pools.spikes.push_back(s);
    Emit(b, FxType::SpikeSpawn, x, y, tint, delay);
    return &b.pools.spikes.back();
}

Vec2 BattleRules::Toward(const Battle& b, float x, float y, float speed) {
    const Vec2 d = b.PlayerCentre() - Vec2{x, y};
    const float m = d.Magnitude();
    // At the player's centre there is no direction to scale, and dividing by the length would give
    // NaN; the result is a zero velocity.
    if (m < 0.00001f) return {};
    return d / m * speed;
}

int BattleRules::ShardCap(const Battle& b) {
    return lumo::Has(b.L.mut, Mutator::DoubleShards) ? 2 * Balance::MaxShards : Balance::MaxShards;
}

void BattleRules::SpawnSpike(Battle& b) {
    const float u = static_cast<float>(b.rng.NextDouble());
    const Vec2 B = b.BossCentre();
    const float x1 = Clamp(B.x + (u - 0.5f) * 16, 2.0f, 34.0f);
    const float y = b.GridY0() + b.L.bossRow - 1;

    const std::vector<int>& list = b.L.def.volleys;
    // Successive calls walk the boss's list in order and wrap round: with three entries, volley 7
    // uses entry 1. An empty list means kind 0.
    int kind = list.empty() ? 0 : list[static_cast<size_t>(b.boss.volley) % list.size()];
    b.boss.volley++;
    if (kind < 0 || kind > 4) {
        Log::Warning("[Battle] boss '" + b.L.def.name + "' has unknown volley kind " + std::to_string(kind) +
                     "; firing an aimed shard");
        kind = 0;
    }

    switch (kind) {
        case 0:
            AddShard(b, 0, x1, y, Toward(b, x1, y, 19.55f), 4, 2.2f, 1, 0, 6, 0);
            break;
        case 1:
            for (int i = 0; i < 3; i++) {
                // All three share one start and one aim; the delays of 0.35, 0.57 and 0.79 s are
                // what string them out in a line.
                AddShard(b, 0, x1, y, Toward(b, x1, y, 17), 2.4f, 1.54f, 0.85f, 0.35f + 0.22f * i, 6, 0);
            }
            break;
        case 2:
            for (int s = -1; s <= 1; s += 2) {
                // A narrower boss pushes the pair further out: span 10 gives 0.8 * 8 = 6.4, while
                // span 14 gives 3.2 and is raised to 4.
                const float x = Clamp(B.x + s * std::max(4.0f, 0.8f * (18 - b.L.bossSpan)), 1.5f, 34.5f);
                // These start outwards and down, not aimed; homing bends them in towards the
                // player.
                AddShard(b, 0, x, y, {9.0f * s, -8}, 4, 2.2f, 1, 0.3f, 6, 2.2f);
            }
            break;
        case 3:
            for (int i = 0; i < 6; i++) {
                // Six directions 60 degrees apart, turned by 0.3 radians. Some point upwards and
                // come back only through their homing.
                const float theta = i * Pi / 3 + 0.3f;
                AddShard(b, 0, B.x, y, Vec2{Cos(theta), Sin(theta)} * 10, 1.8f, 0.99f, 0.75f, 0.25f, 3, 1.4f);
            }
            break;
        default:
            AddShard(b, 0, x1, y, Toward(b, x1, y, 28.9f), 6, 2.86f, 1.25f, 0.9f, 2, 0);
            break;
    }
}

void BattleRules::SpawnMines(Battle& b) {
    const Vec2 B = b.BossCentre();
    const float y = b.GridY0() + b.L.bossRow - 1;
    for (int s = -1; s <= 1; s += 2) {
        const float x = Clamp(B.x + 4.0f * s, 2.0f, 34.0f);
        // Kind 5 queues a blast in KillSpike when it is shot down.
        AddShard(b, 5, x, y, Toward(b, x, y, 6.5f), 5, 3, 1.2f, 0.2f, 6, 0);
    }
}

void BattleRules::SpawnCluster(Battle& b) {
    const float u = static_cast<float>(b.rng.NextDouble());
    const Vec2 B = b.BossCentre();
    const float x = Clamp(B.x + (u - 0.5f) * 10, 3.0f, 33.0f);
    const float y = b.GridY0() + b.L.bossRow - 1.5f;
    // Kind 6 breaks into five smaller shards in StepSpikes once it sinks below ClusterSplitY.
    if (Spike* s = AddShard(b, 6, x, y, Toward(b, x, y, 8), 9, 2, 1.6f, 0.3f, 5, 0)) s->y0 = y;
}

void BattleRules::SpawnWave(Battle& b) {
    const Vec2 B = b.BossCentre();
    const float x = Clamp(B.x, 3.0f, 33.0f);
    const float y = b.GridY0() + b.L.bossRow - 1;
    for (int i = 0; i < 3; i++) {
        if (Spike* s = AddShard(b, 0, x, y, Toward(b, x, y, 12.75f), 2.4f, 1.54f, 0.85f, 0.2f + 0.3f * i, 4, 0)) {
            s->wob = 11;
            // About a third of a turn between neighbours, so the three sway out of step.
            s->phase = 2.1f * i;
        }
    }
}

void BattleRules::SpawnFan(Battle& b) {
    const Vec2 B = b.BossCentre();
    const float y = b.GridY0() + b.L.bossRow - 1;
    const Vec2 aimed = Toward(b, B.x, y, 15.3f);
    for (int i = -2; i <= 2; i++) AddShard(b, 0, B.x, y, Turn(aimed, 0.11f * i), 2, 1.32f, 0.8f, 0.5f, 6, 0);
}

void BattleRules::SpawnSide(Battle& b) {
    const float x = b.rng.Next(2) == 1 ? 37.5f : -1.5f;
    const float u = static_cast<float>(b.rng.NextDouble());
    const float y = 19.6f + 22 * u;
    AddShard(b, 1, x, y, Toward(b, x, y, 15), 6, 2, 1.3f, 0.7f, 3, 0);
}

void BattleRules::SpawnTop(Battle& b) {
    const bool right = b.rng.Next(2) == 1;
    const float u = static_cast<float>(b.rng.NextDouble());
    const float x = right ? 35 - 9 * u : 1 + 9 * u;
    const float y = b.ViewTop - 1.5f;
    AddShard(b, 1, x, y, Toward(b, x, y, 19), 6, 2, 1.3f, 0.7f, 2, 0);
}

void BattleRules::SpawnDrones(Battle& b) {
    const Vec2 B = b.BossCentre();
    const float y = b.GridY0() + b.L.bossRow - 0.5f;
    for (int s = -1; s <= 1; s++) {
        const float x = Clamp(B.x + 6.0f * s, 2.0f, 34.0f);
        AddShard(b, 2, x, y, {6.0f * s, -5}, 2, 1.5f, 0.8f, 0, 1, 2.2f);
    }
}

void BattleRules::SpawnPincer(Battle& b) {
    // Pairs enter from both sides at heights 20.6, 28.6 and, past chapter 2, 36.6, each pair 0.45
    // s after the one below.
    const int heights = b.L.chapter > 2 ? 3 : 2;
    for (int i = 0; i < heights; i++) {
        const float y = 20.6f + 8.0f * i;
        for (const float x : {-1.5f, 37.5f}) {
            AddShard(b, 1, x, y, Toward(b, x, y, 13), 6, 2, 1.4f, 0.8f + 0.45f * i, 3, 0);
        }
    }
}

void BattleRules::SpawnMeteor(Battle& b) {
    const float x = b.rng.Next(2) == 1 ? 37.5f : -1.5f;
    const float u = static_cast<float>(b.rng.NextDouble());
    const float y = b.ViewTop - 4 - 10 * u;
    AddShard(b, 3, x, y, Toward(b, x, y, 16), 7, 2, 1.7f, 1, 3, 0);
}

Spike* BattleRules::SpawnCharge(Battle& b) {
    const Vec2 B = b.BossCentre();
    // No velocity is needed because StepSpikes places the orb under the boss every step; the delay
    // serves as the wind-up time.
    return AddShard(b, 4, B.x, b.GridY0() + b.L.bossRow - 1.5f, {}, 4 * b.L.startHp + 10, Balance::ChargeDamage, 2,
                    Balance::ChargeTime, 2, 0);
}

// Runs from the back so that erasing entry i leaves the lower ones in place. A freeze halts delays
// as well as movement.
void BattleRules::StepSpikes(Battle& b, float dt) {
    if (b.freeze > 0) return;
    for (int i = static_cast<int>(b.pools.spikes.size()) - 1; i >= 0; i--) {
        if (i >= static_cast<int>(b.pools.spikes.size())) continue;
        Spike& s = b.pools.spikes[i];

        if (s.kind == 4) {
            // The charge orb rides under the boss while it winds up.
            s.x = Clamp(b.BossCentre().x, 3.0f, 33.0f);
            s.y = b.GridY0() + b.L.bossRow - 1.5f;
            s.delay -= dt;
            // A dying boss ends the wait at once, and the orb is then removed without firing.
            if (s.delay > 0 && !b.bossDying) continue;
            // The erase below invalidates s, so the values still needed are copied first.
            const Spike orb = s;
            b.pools.spikes.erase(b.pools.spikes.begin() + i);
            if (!b.bossDying) {
                Emit(b, FxType::ChargeFire, orb.x, orb.y, 2);
                Hurt(b, orb.dmg, Balance::PlayerX, 7.6f, Battle::HurtOther);
            }
            continue;
        }

        // A waiting shard neither moves nor touches the turret, but HitSpike can still damage it.
        if (s.delay > 0) {
            s.delay -= dt;
            continue;
        }

        if (s.homing > 0) {
            const Vec2 want = Toward(b, s.x, s.y, 13);
            // The share of the velocity gap closed this step: homing 2.2 at dt 0.05 closes 11
            // percent. The clamp keeps a long step from overshooting.
            const float k = Clamp01(s.homing * dt);
            s.vx += (want.x - s.vx) * k;
            s.vy += (want.y - s.vy) * k;
        }
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        // Sway is added to the position only, so it never builds up in vx. With wob 11 it swings
        // about 11 / 6 = 1.8 to each side.
        if (s.wob > 0) s.x += s.wob * Cos(6 * b.time + s.phase) * dt;

        if (s.kind == 6 && s.y < Battle::ClusterSplitY) {
            const Spike cl = s;
            // Erasing first frees a slot under the cap. The fragments land at the end of the list,
            // behind the loop, so they first move on the next step.
            b.pools.spikes.erase(b.pools.spikes.begin() + i);
            Emit(b, FxType::SpikeSpawn, cl.x, cl.y, cl.tint, 1);
            const Vec2 aimed = Toward(b, cl.x, cl.y, 17);
            for (int f = -2; f <= 2; f++) {
                AddShard(b, 0, cl.x, cl.y, Turn(aimed, 0.16f * f), 1.5f, 1.1f, 0.75f, 0, 5, 0);
            }
            continue;
        }

        // Funnel into a cone above the gun, so every shard not shot down ends on the turret.
        if (s.x > 0 && s.x < Balance::Cols) {
            const float allowed = Balance::ShardCone * std::max(0.0f, s.y - 7);
            const float dx = s.x - Balance::PlayerX;
            if (std::fabs(dx) > allowed) {
                const float side = dx > 0 ? 1.0f : -1.0f;
                s.x = Balance::PlayerX + side * allowed;
                // Only outward speed is turned back, at 30 percent: on the right side a vx of 10
                // becomes -3.
                if (s.vx * side > 0) s.vx = -0.3f * s.vx;
            }
        }

        // Half the radius counts towards contact, so a shard with r 1 hits within 2.4 of PlayerX.
        if (s.y > 1.6f && s.y < 7.6f && std::fabs(s.x - Balance::PlayerX) < s.r / 2 + 1.9f) {
            const Spike hit = s;
            b.pools.spikes.erase(b.pools.spikes.begin() + i);
            Hurt(b, hit.dmg, hit.x, hit.y, Battle::HurtShard);
            continue;
        }
        if (s.x > 44 || s.x < -8 || s.y < -2) b.pools.spikes.erase(b.pools.spikes.begin() + i);
    }
}

void BattleRules::CellTick(Battle& b, float dt) {
    if (b.freeze > 0) return;

    if (b.L.meteor > 0 && !b.boss.bossHover) {
        b.cd.meteorCd -= dt;
        if (b.cd.meteorCd <= 0) {
            // The level's value is the interval in seconds, shortened as Threat() rises. The timer
            // stands still while the boss hovers.
            b.cd.meteorCd = b.L.meteor / b.Threat();
            SpawnMeteor(b);
        }
    }

    b.cd.cellTick -= dt;
    b.cd.turretCd -= dt;
    if (b.cd.cellTick > 0) return;
    b.cd.cellTick = 0.2f;

    int chosen = -1, candidates = 0;
    const float y0 = b.GridY0();
    const int r1 = b.LastVisibleRow();
    for (int r = b.FirstVisibleRow(); r <= r1; r++) {
        for (int c = 0; c < Battle::C; c++) {
            const int i = LevelData::Index(c, r);
            const CellKind k = b.L.kind[i];
            if (k == CellKind::Turret) {
                // Turret cells that have come down to this height no longer shoot.
                if (y0 + r <= 16.6f) continue;
                candidates++;
                if (b.rng.Next(candidates) == 0) chosen = i;  // one draw per candidate: uniform without a list
            } else if (k == CellKind::Regen && b.L.hp[i] < b.hp0[i] && b.heat[i] <= 0) {
                // The 0.2 must match the cellTick interval for healing to come out per second. A
                // cell heals only once its heat is gone, and never above its starting hp.
                b.L.hp[i] = std::min(b.hp0[i], b.L.hp[i] + b.hp0[i] * (Balance::RegenPerSecond * 0.2f));
            }
        }
    }

    // The timer is read only on a 0.2 s tick, so a shot can come up to one tick late.
    if (chosen >= 0 && b.cd.turretCd <= 0) {
        b.cd.turretCd = Balance::TurretInterval / b.Threat();
        // Splits the cell index back into column (remainder) and row (quotient); the shot starts
        // just below the cell.
        const float x = chosen % Battle::C + 0.5f;
        const float y = y0 + chosen / Battle::C - 0.2f;
        AddShard(b, 0, x, y, Toward(b, x, y, 15.3f), 3, 2, 0.9f, 0, 6, 0);
    }
}

// May erase entry i, so callers walk the list backwards and must not keep a reference across the
// call.
void BattleRules::HitSpike(Battle& b, int i, float dmg) {
    if (i < 0 || i >= static_cast<int>(b.pools.spikes.size())) return;
    b.pools.spikes[i].hp -= dmg;
    if (b.pools.spikes[i].hp <= 0) KillSpike(b, i);
}

// Score and coins are paid here only; shards that hit the turret or drift away earn nothing.
void BattleRules::KillSpike(Battle& b, int i) {
    if (i < 0 || i >= static_cast<int>(b.pools.spikes.size())) return;
    const Spike s = b.pools.spikes[i];
    Emit(b, FxType::SpikeDeath, s.x, s.y, s.tint, s.r);
    b.pools.spikes.erase(b.pools.spikes.begin() + i);
    b.carry.score += 50;
    b.carry.coins += b.perks->shardCoins;
    if (s.kind == 5) {
        // The height is stored relative to the grid's origin, not as a world height.
        b.pools.pending.push_back(
            Pending{0.05f, s.x, s.y - b.GridY0(), Balance::MineRadius, Balance::MineDamage * b.L.startHp, -1, false});
    } else if (s.kind == 4) {
        // Shooting the orb down before its delay ends is what stuns the boss, and brings 550
        // points in all with the 50 above.
        b.boss.stun = Balance::StunTime;
        b.carry.score += 500;
        Emit(b, FxType::Interrupt, s.x, s.y, 2);
    }
}

// Tests the four columns over the turret, in the rows between the same heights that StepSpikes
// uses for shard hits.
void BattleRules::PlayerCollision(Battle& b, float dt) {
    const int r0 = std::max(0, b.RowAt(1.6f));
    const int r1 = std::min(b.L.rows - 1, b.RowAt(7.6f));
    float sum = 0;
    for (int r = r0; r <= r1; r++) {
        for (int c = 16; c <= 19; c++) {
            const int i = LevelData::Index(c, r);
            const CellKind k = b.L.kind[i];
            if (k == CellKind::Empty || Intangible(b, i)) continue;
            if (k == CellKind::Core || k == CellKind::Generator) {
                // These cells survive the contact and hurt for as long as it lasts: four of them
                // at dt 0.05 add 0.6.
                sum += 3 * dt;
                continue;
            }
            b.L.kind[i] = CellKind::Empty;
            // Must go with each cell emptied, to keep the count of remaining cells true. A gate is
            // counted too but costs no health.
            b.remaining--;
            if (k != CellKind::Gate) {
                const Vec2 at = b.CellCentre(c, r);
                Emit(b, FxType::Debris, at.x, at.y, b.L.tint[i], 0);
                sum += Balance::CellHitDamage * b.perks->contactMul;
            }
        }
    }
    // The whole contact is summed into one Hurt call per step.
    if (sum > 0) Hurt(b, sum, Balance::PlayerX, 7.6f, Battle::HurtWall);
}

}  // namespace lumo
