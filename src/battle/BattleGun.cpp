// The gun, bullets, block damage, blasts and delayed blasts.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "battle/Balance.h"
#include "battle/Battle.h"
#include "levels/LevelGen.h"
#include "shared/MathUtil.h"

namespace lumo {

// Counts the cooldown down and fires volleys side by side across the aim direction. Overdrive adds
// two bullets, half again the damage, one pierce and its own fire rate factor.
void Battle::Fire(float dt) {
    cd.fireCd -= dt;
    if (cd.fireCd > 0) return;

    const bool od = overdrive > 0;
    const float interval =
        Balance::FireMul(loadout.fireLv) * 0.105f * perks->fireMul *
        Pow(Balance::RapidFactor, static_cast<float>(carry.power[static_cast<int>(GateType::Rapid)])) *
        (od ? Balance::OverdriveFireMul : 1.0f);
    // Added rather than set, so overshoot carries over and the fire rate does not depend on frame
    // length. With an interval of 0.105 and fireCd at -0.25, it climbs to -0.145, -0.04 and 0.065,
    // which makes three volleys.
    cd.fireCd += interval;

    const Vec2 d = AimDir();
    const float m = MuzzleDist();
    const float w = BarrelWidth();
    const Vec2 p{Cos(aim), -Sin(aim)};
    const int n = carry.power[static_cast<int>(GateType::Multi)] + (od ? 2 : 0);
    const float damage =
        (od ? 1.5f : 1.0f) * perks->dmgMul * Balance::DamageMul(loadout.dmgLv) * (1 + 0.3f * carry.caliber);
    const int pierce = carry.power[static_cast<int>(GateType::Pierce)] + perks->pierceAdd + (od ? 1 : 0);
    const Vec2 muzzle = Gun() + d * m;

    // A long frame fires one volley per elapsed interval.
    for (;;) {
        // n counts the extra bullets, so n + 1 leave together, centred on the barrel: n = 2 gives
        // offsets of -1, 0 and 1 barrel widths. A full pool drops the rest of the volley.
        for (int i = 0; i <= n && pools.bulletCount < Balance::MaxBullets; i++) {
            const Vec2 start = Gun() + d * m + p * (i - n / 2.0f) * w;
            const Vec2 vel = d * Balance::BulletSpeed;
            // The -1 is `last`: no cell has been hit yet.
            pools.bullets[pools.bulletCount++] = Bullet{start.x, start.y, vel.x, vel.y, damage, pierce, -1, od, false};
        }
        Emit(FxType::Muzzle, muzzle.x, muzzle.y, 0, static_cast<float>(n + 1));
        if (cd.fireCd > 0) break;
        cd.fireCd += interval;
    }
}

namespace {

// A box around every shard's hit circle (radius + 0.5), one unit wider on each side so float
// rounding can never make it reject a bullet that the exact test would accept. Shards are only
// removed while bullets move, never added or moved, so the box stays a superset for the whole step.
struct ShardBox {
    // Inverted infinities make Contains false everywhere when there are no shards.
    float x0 = std::numeric_limits<float>::infinity(), x1 = -std::numeric_limits<float>::infinity();
    float y0 = std::numeric_limits<float>::infinity(), y1 = -std::numeric_limits<float>::infinity();

    explicit ShardBox(const std::vector<Spike>& spikes) {
        for (const Spike& sp : spikes) {
            const float reach = sp.r + 0.5f + 1;
            x0 = std::min(x0, sp.x - reach);
            x1 = std::max(x1, sp.x + reach);
            y0 = std::min(y0, sp.y - reach);
            y1 = std::max(y1, sp.y + reach);
        }
    }
    bool Contains(float x, float y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};

}  // namespace

// Moves each bullet in three substeps, testing walls, grid and shards after every one, so that a
// fast bullet skips less. Running from the back allows removal by swapping and leaves fragments
// that Shatter appends unmoved until the next step.
void Battle::StepBullets(float dt) {
    const float h = dt / 3;
    const float y0 = GridY0();
    const ShardBox box(pools.spikes);
    // Neither the clock nor the blink changes while bullets move, so Intangible reduces to these.
    const bool phaseOut = PhaseOut();
    const bool blink = boss.bossBlink;
    // The grid's size and storage are fixed for the whole battle; reading them once lets the
    // compiler keep them in registers across the bullets' stores.
    const float top = ViewTop + 1;
    const float rows = static_cast<float>(L.rows);
    const CellKind* const kinds = L.kind.data();
    for (int i = pools.bulletCount - 1; i >= 0; i--) {
        Bullet& b = pools.bullets[i];
        bool removed = false;
        for (int sub = 0; sub < 3 && !removed; sub++) {
            b.x += b.vx * h;
            // Side walls mirror the overshoot: x = -0.4 becomes 0.4 with vx reversed.
            if (b.x < 0) {
                b.x = -b.x;
                b.vx = -b.vx;
            } else if (b.x > Balance::Cols) {
                b.x = 2 * Balance::Cols - b.x;
                b.vx = -b.vx;
            }
            b.y += b.vy * h;
            if (b.y < -1 || b.y > top) {
                removed = true;
                break;
            }

            // Inside the grid the row is the truncation (floor of a non-negative number).
            const float fy = b.y - y0;
            const int col = static_cast<int>(b.x);
            if (fy >= 0 && fy < rows && col >= 0 && col < C) {
                const int row = static_cast<int>(fy);
                const int idx = LevelData::Index(col, row);
                const CellKind kind = kinds[idx];
                const bool intangible = (kind == CellKind::Phase && phaseOut) || (blink && InBand(row));
                // `last` stops a bullet from hitting the same cell again in the next substeps
                // while it is still passing through.
                if (idx != b.last && kind != CellKind::Empty && !intangible) {
                    // Zero damage marks a bullet thrown back by a Reflect cell; it dies at the
                    // next other solid cell without hurting it.
                    if (b.dmg == 0) {
                        removed = true;
                        break;
                    }
                    if (kind == CellKind::Reflect) {
                        const float u = static_cast<float>(rng.NextDouble());
                        // Sent downwards whatever its course was, at 70% of its vertical speed,
                        // with up to 15 added sideways either way.
                        b.vy = -std::fabs(b.vy) * 0.7f;
                        b.vx += (u - 0.5f) * 30;
                        b.dmg = 0;
                        b.last = idx;
                        Deflect(col, row);
                        continue;
                    }
                    const int tint = L.tint[idx];
                    Damage(col, row, b.dmg);
                    Emit(FxType::Hit, b.x, b.y, tint, b.hot ? 1.0f : 0.0f);
                    // The kind is read again after Damage: Empty means this hit destroyed the
                    // cell. Fragments never shatter, which prevents a chain.
                    if (!b.frag && L.kind[idx] == CellKind::Empty) Shatter(b, col, row);
                    // Pierce counts the cells a bullet may still pass, so pierce 2 hits three
                    // cells before it is gone.
                    if (b.pierce > 0) {
                        b.pierce--;
                        b.last = idx;
                    } else {
                        removed = true;
                        break;
                    }
                }
            }
            if (b.dmg > 0 && box.Contains(b.x, b.y)) {
                for (int s = static_cast<int>(pools.spikes.size()) - 1; s >= 0; s--) {
                    const Spike& sp = pools.spikes[s];
                    const float dx = sp.x - b.x, dy = sp.y - b.y;
                    const float reach = sp.r + 0.5f;
                    // The distance is at least |dx| and |dy|, so these pairs miss without a square root.
                    if (!(std::fabs(dx) < reach && std::fabs(dy) < reach)) continue;
                    if (std::sqrt(dx * dx + dy * dy) < reach) {
                        // Emitted before HitSpike, which may remove the shard that sp refers to.
                        Emit(FxType::Hit, b.x, b.y, sp.tint, 0);
                        HitSpike(s, b.dmg);
                        removed = true;
                        break;
                    }
                }
            }
        }
        if (removed) {
            // The last bullet fills the hole. It has either had its turn already or is a new
            // fragment, so skipping it is right.
            pools.bullets[i] = pools.bullets[pools.bulletCount - 1];
            pools.bulletCount--;
        }
    }
}

// Walks in steps of 0.45, less than half a cell, for at most 240 x 0.45 = 108 units. It stops at
// the side walls instead of bouncing. `end` is always set, hc and hr only on a hit; the starting
// point itself is not tested.
bool Battle::Raycast(Vec2 from, Vec2 dir, int& hc, int& hr, Vec2& end) const {
    Vec2 p = from;
    const Vec2 step = dir * 0.45f;
    for (int k = 0; k < 240; k++) {
        p += step;
        if (p.x < 0 || p.x >= Balance::Cols || p.y < 0 || p.y > ViewTop + 1) {
            end = p;
            return false;
        }
        const int c = static_cast<int>(p.x);
        const int r = RowAt(p.y);
        if (Occupied(c, r)) {
            hc = c;
            hr = r;
            end = p;
            return true;
        }
    }
    end = p;
    return false;
}

// The single entry for damage to a cell, from bullets, blasts and items alike. True means that
// something solid took or deflected the hit; false means empty, outside, intangible or a dead
// slab. The protection tests come first, so a deflected hit changes no health.
bool Battle::Damage(int c, int r, float dmg) {
    if (!L.InGrid(c, r)) return false;
    const int idx = LevelData::Index(c, r);
    const CellKind k = L.kind[idx];
    if (k == CellKind::Empty || Intangible(idx)) return false;
    if (BossShielded(r)) {
        Deflect(c, r);
        return true;
    }
    if (freeze > 0) dmg *= Balance::FreezeBrittle;

    if (k == CellKind::Fuse) {
        if (L.hp[idx] > 0.75f) {
            L.hp[idx] = 0.5f;  // lit; further hits change nothing
            // The blast waits in `pending` under the cell's index. A hit of 5 or more, freeze
            // bonus included, shortens the fuse to 0.3 s.
            pools.pending.push_back(Pending{dmg >= 5 ? 0.3f : Balance::FuseTime, c + 0.5f, r + 0.5f,
                                            Balance::FuseRadius, Balance::FuseDamage, idx, true});
            const Vec2 at = CellCentre(c, r);
            Emit(FxType::Warn, at.x, at.y, 3, 2.5f);
        }
        return true;
    }

    const int sid = L.slab[idx];
    Slab* linked = sid > 0 && sid < static_cast<int>(L.slabs.size()) ? &L.slabs[sid] : nullptr;

    if (k != CellKind::Gate && k != CellKind::Core && k != CellKind::Generator) {
        // Plain cells linked to a generator cannot be hurt while it lives.
        if (linked && linked->alive && linked->kind == CellKind::Generator) {
            Deflect(c, r);
            return true;
        }
        L.hp[idx] -= dmg;
        // Listed only when cold, so a cell hit repeatedly is not entered again while it glows.
        if (heat[idx] <= 0) hot.push_back(idx);
        heat[idx] = 1;
        if (L.hp[idx] <= 0) KillCell(idx);
        return true;
    }

    // Gates, cores and generators take damage on the slab, whichever of their cells is hit; the
    // cell's own hp stays as it was.
    if (!linked || !linked->alive) return false;
    Slab& s = *linked;
    if (k == CellKind::Core) {
        if (CoreGuarded(s)) {
            Deflect(c, r);
            return true;
        }
        if (boss.stun > 0) dmg *= Balance::StunDamageMul;
        // Counts the damage after the freeze and stun factors; BossVertical compares the sum with
        // the cores' total health.
        boss.slamDealt += dmg;
        s.heat = 1;
        s.hp -= dmg;
        const Vec2 at = CellCentre(c, r);
        Emit(FxType::CoreHit, at.x, at.y, L.tint[idx]);
    } else {
        s.heat = 1;
        s.hp -= dmg;
    }
    if (s.hp <= 0) KillSlab(s);
    return true;
}

void Battle::Deflect(int c, int r) {
    // One deflect effect is enough until the flag is cleared; a blast on a shielded band would
    // otherwise emit one per cell.
    if (deflectFx) return;
    deflectFx = true;
    const Vec2 at = CellCentre(c, r);
    Emit(FxType::Deflect, at.x, at.y, 9);
}

// Empties a plain cell and pays for it: combo, score, healing, charge and coins, then the extra of
// its kind. The caller must pass an occupied cell, since `remaining` drops unconditionally.
void Battle::KillCell(int i) {
    const int c = i % C, r = i / C;
    // Kept because the cell is emptied before the effect and the switch need its kind.
    const CellKind k = L.kind[i];
    const Vec2 at = CellCentre(c, r);

    L.kind[i] = CellKind::Empty;
    remaining--;
    destroyed++;
    combo++;
    carry.bestCombo = std::max(carry.bestCombo, combo);
    comboTimer = Balance::ComboWindow + perks->comboAdd;
    // Integer division: a combo of 12 gives 10 + 2 points.
    carry.score += 10 + combo / 5;

    if (perks->healEvery > 0 && ++healCount >= perks->healEvery) {
        healCount = 0;
        carry.shield = std::min(carry.maxShield, carry.shield + 1);
    }
    // Kills during overdrive do not fill the meter.
    if (overdrive <= 0) {
        carry.charge =
            std::min(Balance::OverdriveNeed, carry.charge + Balance::ChargeMul(loadout.chargeLv) * perks->chargeMul);
    }
    if (carry.charge >= Balance::OverdriveNeed && overdrive <= 0 && !readyAnnounced) {
        readyAnnounced = true;
        Emit(FxType::Ready, at.x, at.y);
    }
    // Collects fractions of a coin across kills and pays a whole one when they add up.
    coinFrac += Balance::CoinsPerCell;
    if (coinFrac >= 1) {
        coinFrac -= 1;
        carry.coins++;
    }
    Emit(FxType::Debris, at.x, at.y, L.tint[i], static_cast<float>(k));

    switch (k) {
        case CellKind::Egg:
            if (carry.caliber < Balance::MaxCaliber) {
                carry.caliber++;
            } else {
                carry.coins += 5;
                carry.score += 300;
            }
            Emit(FxType::Egg, at.x, at.y, 8, static_cast<float>(carry.caliber));
            break;
        case CellKind::Credit:
            carry.coins += Balance::CoinsPerCreditCell;
            Emit(FxType::Coin, at.x, at.y, 8, 1);
            break;
        case CellKind::Bomb:
            // The short delay sends chains of bombs through StepPending one blast after another
            // instead of nesting them inside Explode.
            pools.pending.push_back(Pending{0.07f, c + 0.5f, r + 0.5f, Balance::BombRadius * perks->bombMul,
                                            Balance::BombDamage, -1, false});
            break;
        default:
            break;
    }

    // Announces every 25 below 100, every 100 below 400, then every 200. At combo 100, 100 / 100 =
    // 1 beats 99 / 100 = 0; at 125 both sides are 1 and nothing is said.
    const int step = combo < 100 ? 25 : (combo < 400 ? 100 : 200);
    if (combo >= 25 && combo / step > lastMilestone / step) Emit(FxType::Combo, at.x, at.y, 0, static_cast<float>(combo));
    lastMilestone = combo;
}

void Battle::KillSlab(Slab& s) {
    s.alive = false;
    const Vec2 centre = SlabCentre(s);

    if (s.kind == CellKind::Gate) {
        for (int r = s.y; r < s.y + s.h; r++) {
            for (int c = s.x; c < s.x + s.w; c++) {
                if (!L.InGrid(c, r)) continue;
                const int i = LevelData::Index(c, r);
                // Skips places that have been emptied or taken over by something else since the
                // gate was set.
                if (L.slab[i] != s.id || L.kind[i] == CellKind::Empty) continue;
                L.kind[i] = CellKind::Empty;
                remaining--;
                // A chequered half of the cells throws debris, 26 of a full 13 x 4 gate.
                if (((c - s.x) + (r - s.y)) % 2 == 0) {
                    const Vec2 at = CellCentre(c, r);
                    Emit(FxType::Debris, at.x, at.y, L.tint[i], 5);
                }
            }
        }
        Grant(s.gate);
        Emit(FxType::GateBreak, centre.x, centre.y, LevelGen::GateTint(s.gate), static_cast<float>(s.gate));
        carry.score += 500;
        return;
    }

    // Anything but the last core ends here; the rest is the boss's death.
    if (!OnBossSlabKilled(s)) return;

    bossDying = true;
    endTimer = 2.6f;
    pools.spikes.clear();
    Emit(FxType::BossDeath, centre.x, centre.y, 6);
    const int blasts = L.big ? 26 : 10;
    for (int i = 0; i < blasts; i++) {
        const float u1 = static_cast<float>(rng.NextDouble());
        const float u2 = static_cast<float>(rng.NextDouble());
        // One blast every 0.07 s: the last of 26 comes at 1.8 s, before endTimer runs out. They do
        // not hurt the player, and their damage breaks nearly everything in reach.
        pools.pending.push_back(
            Pending{0.05f + 0.07f * i, 1 + 34 * u1, L.bossRow + L.bossH * u2, 6.5f, 100000000.0f, -1, false});
    }
    if (L.big) {
        carry.score += 5000;
        carry.coins += 60;
    } else {
        carry.score += 1500;
        carry.coins += 20;
    }
}

void Battle::Grant(GateType g) {
    if (g == GateType::Shield) {
        // The maximum rises before the heal so the new room can be filled at once. The gate then
        // counts as a power level like the others.
        carry.maxShield += 2;
        carry.shield = std::min(carry.maxShield, carry.shield + Balance::ShieldGateHeal);
    }
    const int gi = static_cast<int>(g);
    if (gi < 0 || gi >= GateTypeCount) return;
    if (carry.power[gi] < Balance::MaxPower) {
        carry.power[gi]++;
    } else {
        carry.coins += 10;
    }
}

void Battle::Explode(float wx, float wy, float radius, float dmg, bool hurts) {
    const Vec2 pc = PlayerCentre();
    if (hurts && Vec2::Distance({wx, wy}, pc) < radius + 3) Hurt(Balance::FuseHurt, wx, wy, HurtOther);

    const int r0 = std::max(0, RowAt(wy - radius));
    const int r1 = std::min(L.rows - 1, RowAt(wy + radius));
    const int c0 = std::max(0, FloorRow(wx - radius));
    const int c1 = std::min(C - 1, FloorRow(wx + radius));
    for (int r = r0; r <= r1; r++) {
        for (int c = c0; c <= c1; c++) {
            const float d = Vec2::Distance(CellCentre(c, r), {wx, wy});
            // Damage falls in a straight line from full at the centre to half at the rim: radius 4
            // at distance 2 gives 75%.
            if (d <= radius) Damage(c, r, dmg * (1 - 0.5f * d / radius));
        }
    }
    for (int i = static_cast<int>(pools.spikes.size()) - 1; i >= 0; i--) {
        // HitSpike can shorten the list by more than one, so the index is checked again.
        if (i >= static_cast<int>(pools.spikes.size())) continue;
        if (Vec2::Distance({pools.spikes[i].x, pools.spikes[i].y}, {wx, wy}) < radius) HitSpike(i, 2 * dmg);
    }
    Emit(FxType::Explosion, wx, wy, 3, radius);
}

void Battle::Shatter(const Bullet& b, int c, int r) {
    const int lv = carry.power[static_cast<int>(GateType::Shrapnel)];
    if (lv <= 0) return;
    const float u = static_cast<float>(rng.NextDouble());
    if (u > Balance::ShrapnelChance(lv)) return;

    // The angle is measured from straight up, hence Sin for x and Cos for y below.
    const float base = Atan2(b.vx, b.vy);
    // Level 1 gives 2 fragments and level 4 gives 4, since the loop includes `last`.
    const int last = lv / 2 + 1;
    const Vec2 at{c + 0.5f, GridY0() + r + 0.5f};
    for (int i = 0; i <= last && pools.bulletCount < Balance::MaxBullets; i++) {
        const float v = static_cast<float>(rng.NextDouble());
        const float angle = base + (i - last / 2.0f) * 0.55f + (v - 0.5f) * 0.2f;
        // The absolute value sends every fragment upwards. Each keeps the bullet's damage and
        // starts with the destroyed cell as its last one.
        pools.bullets[pools.bulletCount++] =
            Bullet{at.x,  at.y, Sin(angle) * 48, std::fabs(Cos(angle)) * 48, b.dmg, lv / 2, LevelData::Index(c, r),
                   false, true};
    }
}

// Counts delayed blasts down and sets off those that are due. Blasts queued by an explosion land
// behind k and wait for the next step.
void Battle::StepPending(float dt) {
    for (int k = static_cast<int>(pools.pending.size()) - 1; k >= 0; k--) {
        if (k >= static_cast<int>(pools.pending.size())) continue;
        // A copy, because the entry is erased before the explosion, which may add to the same
        // list.
        const Pending p = pools.pending[k];
        if (p.t - dt > 0) {
            pools.pending[k].t = p.t - dt;
            continue;
        }
        pools.pending.erase(pools.pending.begin() + k);
        // gy is a grid row, so the blast goes off where the grid has scrolled to by now.
        const float wy = GridY0() + p.gy;
        if (!p.hurts) {
            Explode(p.gx, wy, p.r, p.dmg, false);
        } else if (p.cell >= 0 && p.cell < L.CellCount() && L.kind[p.cell] == CellKind::Fuse) {
            // A fuse cell destroyed or replaced in the meantime cancels its blast. Killing it
            // first means Explode finds the cell empty and does not treat it again.
            KillCell(p.cell);
            Explode(p.gx, wy, p.r, p.dmg, true);
        }
    }
    StepStrikes(dt);
}

}  // namespace lumo
