// The gun, bullets, block damage, blasts and delayed blasts.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "battle/Balance.h"
#include "battle/BattleRules.h"
#include "levels/LevelGen.h"
#include "shared/MathUtil.h"

namespace lumo {

// Fires volleys on a cooldown whose overshoot is carried over, so the rate of fire does not depend
// on the frame length.
void BattleRules::Fire(Battle& b, float dt) {
    b.cd.fireCd -= dt;
    if (b.cd.fireCd > 0) return;

    const bool od = b.overdrive > 0;
    const float interval =
        Balance::FireMul(b.loadout.fireLv) * 0.105f * b.perks->fireMul *
        Pow(Balance::RapidFactor, static_cast<float>(b.carry.power[static_cast<int>(GateType::Rapid)])) *
        (od ? Balance::OverdriveFireMul : 1.0f);
    // Added, not assigned: a cooldown that ended 0.02 s ago with an interval of 0.1 s leaves 0.08
    // s to wait.
    b.cd.fireCd += interval;

    const Vec2 d = b.AimDir();
    const float m = b.MuzzleDist();
    const float w = b.BarrelWidth();
    const Vec2 p{Cos(b.aim), -Sin(b.aim)};
    // This is the number of bullets beyond the first. Multi at level 2 during overdrive gives n =
    // 4 and so five bullets.
    const int n = b.carry.power[static_cast<int>(GateType::Multi)] + (od ? 2 : 0);
    const float damage =
        (od ? 1.5f : 1.0f) * b.perks->dmgMul * Balance::DamageMul(b.loadout.dmgLv) * (1 + 0.3f * b.carry.caliber);
    const int pierce = b.carry.power[static_cast<int>(GateType::Pierce)] + b.perks->pierceAdd + (od ? 1 : 0);
    const Vec2 muzzle = b.Gun() + d * m;

    // A long frame fires one volley per elapsed interval.
    for (;;) {
        for (int i = 0; i <= n && b.pools.bulletCount < Balance::MaxBullets; i++) {
            // Centres the row of bullets on the muzzle: for n = 3 the offsets are -1.5, -0.5, 0.5
            // and 1.5 barrel widths. With a full pool the rest of the volley is dropped.
            const Vec2 start = b.Gun() + d * m + p * (i - n / 2.0f) * w;
            const Vec2 vel = d * Balance::BulletSpeed;
            b.pools.bullets[b.pools.bulletCount++] =
                Bullet{start.x, start.y, vel.x, vel.y, damage, pierce, -1, od, false};
        }
        Emit(b, FxType::Muzzle, muzzle.x, muzzle.y, 0, static_cast<float>(n + 1));
        // With a cooldown at -0.1 and an interval of 0.03, the value goes through -0.07, -0.04 and
        // -0.01 to 0.02, which makes four volleys. The interval must be above zero for the loop to
        // end.
        if (b.cd.fireCd > 0) break;
        b.cd.fireCd += interval;
    }
}

namespace {

// A box around every shard's hit circle (radius + 0.5), one unit wider on each side so float
// rounding can never make it reject a bullet that the exact test would accept. Shards are only
// removed while bullets move, never added or moved, so the box stays a superset for the whole step.
struct ShardBox {
    // The bounds start inverted, so without any shards Contains is false for every point.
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

// Moves the bullets in three substeps, testing walls, then the grid, then the shards in each. Cell
// hits go through Damage and shard hits through HitSpike; a bullet is dropped after its own loop
// has finished.
void BattleRules::StepBullets(Battle& b, float dt) {
    // Smaller moves keep bullets from jumping over cells: a fragment at speed 48 in a step of 0.05
    // s covers 0.8 of a cell per substep instead of 2.4.
    const float h = dt / 3;
    const float y0 = b.GridY0();
    const ShardBox box(b.pools.spikes);
    // Neither the clock nor the blink changes while bullets move, so Intangible reduces to these.
    const bool phaseOut = b.PhaseOut();
    const bool blink = b.boss.bossBlink;
    // The grid's size and storage are fixed for the whole battle; reading them once lets the
    // compiler keep them in registers across the bullets' stores.
    const float top = b.ViewTop + 1;
    const float rows = static_cast<float>(b.L.rows);
    const CellKind* const kinds = b.L.kind.data();
    // Counts down because removal copies the last bullet into the free slot. That bullet has
    // either been moved already or is a fresh fragment from Shatter, which waits for the next
    // step.
    for (int i = b.pools.bulletCount - 1; i >= 0; i--) {
        Bullet& shot = b.pools.bullets[i];
        bool removed = false;
        for (int sub = 0; sub < 3 && !removed; sub++) {
            shot.x += shot.vx * h;
            if (shot.x < 0) {
                // Mirrors the overshoot back inside: -0.3 becomes 0.3. The right wall does the
                // same around Cols.
                shot.x = -shot.x;
                shot.vx = -shot.vx;
            } else if (shot.x > Balance::Cols) {
                shot.x = 2 * Balance::Cols - shot.x;
                shot.vx = -shot.vx;
            }
            shot.y += shot.vy * h;
            if (shot.y < -1 || shot.y > top) {
                removed = true;
                break;
            }

            // Inside the grid the row is the truncation (floor of a non-negative number).
            const float fy = shot.y - y0;
            const int col = static_cast<int>(shot.x);
            if (fy >= 0 && fy < rows && col >= 0 && col < Battle::C) {
                const int row = static_cast<int>(fy);
                const int idx = LevelData::Index(col, row);
                const CellKind kind = kinds[idx];
                const bool intangible = (kind == CellKind::Phase && phaseOut) || (blink && b.InBand(row));
                // Skipping shot.last keeps a piercing bullet from hitting the same cell again in
                // its next substep.
                if (idx != shot.last && kind != CellKind::Empty && !intangible) {
                    // Zero damage marks a bullet that has bounced off a reflecting cell. It ends
                    // at the next solid cell and passes shards without effect.
                    if (shot.dmg == 0) {
                        removed = true;
                        break;
                    }
                    if (kind == CellKind::Reflect) {
                        const float u = static_cast<float>(b.rng.NextDouble());
                        // The bullet goes downwards at 70% of its vertical speed with a random
                        // sideways push: u = 0.75 adds 7.5 to vx. The reflecting cell itself takes
                        // no damage from bullets.
                        shot.vy = -std::fabs(shot.vy) * 0.7f;
                        shot.vx += (u - 0.5f) * 30;
                        shot.dmg = 0;
                        shot.last = idx;
                        Deflect(b, col, row);
                        continue;
                    }
                    const int tint = b.L.tint[idx];
                    Damage(b, col, row, shot.dmg);
                    Emit(b, FxType::Hit, shot.x, shot.y, tint, shot.hot ? 1.0f : 0.0f);
                    // The cell was solid before Damage, so finding it empty now means that this
                    // shot destroyed it. Fragments are excluded, which stops them from splitting
                    // again.
                    if (!shot.frag && b.L.kind[idx] == CellKind::Empty) Shatter(b, shot, col, row);
                    if (shot.pierce > 0) {
                        // A bullet with pierce 2 can damage three cells: two use up the pierce and
                        // the third removes it.
                        shot.pierce--;
                        shot.last = idx;
                    } else {
                        removed = true;
                        break;
                    }
                }
            }
            if (shot.dmg > 0 && box.Contains(shot.x, shot.y)) {
                for (int s = static_cast<int>(b.pools.spikes.size()) - 1; s >= 0; s--) {
                    const Spike& sp = b.pools.spikes[s];
                    const float dx = sp.x - shot.x, dy = sp.y - shot.y;
                    const float reach = sp.r + 0.5f;
                    // The distance is at least |dx| and |dy|, so these pairs miss without a square root.
                    if (!(std::fabs(dx) < reach && std::fabs(dy) < reach)) continue;
                    if (std::sqrt(dx * dx + dy * dy) < reach) {
                        // Sent before HitSpike, which may remove the shard that sp refers to.
                        Emit(b, FxType::Hit, shot.x, shot.y, sp.tint, 0);
                        HitSpike(b, s, shot.dmg);
                        removed = true;
                        break;
                    }
                }
            }
        }
        if (removed) {
            b.pools.bullets[i] = b.pools.bullets[b.pools.bulletCount - 1];
            b.pools.bulletCount--;
        }
    }
}

// Walks along the ray in steps of 0.45, shorter than a cell, for at most 240 steps or 108 units
// for a unit dir. Side walls end it without a bounce. hc and hr are set only when it returns true,
// end in all cases.
bool BattleRules::Raycast(const Battle& b, Vec2 from, Vec2 dir, int& hc, int& hr, Vec2& end) {
    Vec2 p = from;
    const Vec2 step = dir * 0.45f;
    for (int k = 0; k < 240; k++) {
        p += step;
        if (p.x < 0 || p.x >= Balance::Cols || p.y < 0 || p.y > b.ViewTop + 1) {
            end = p;
            return false;
        }
        const int c = static_cast<int>(p.x);
        const int r = b.RowAt(p.y);
        if (b.Occupied(c, r)) {
            hc = c;
            hr = r;
            end = p;
            return true;
        }
    }
    end = p;
    return false;
}

// The single way in for damage to a cell. It returns true when the hit met something solid, even
// if it was deflected, and false for a place outside the grid, an empty or intangible cell, or a
// dead slab.
bool BattleRules::Damage(Battle& b, int c, int r, float dmg) {
    if (!b.L.InGrid(c, r)) return false;
    const int idx = LevelData::Index(c, r);
    const CellKind k = b.L.kind[idx];
    if (k == CellKind::Empty || Intangible(b, idx)) return false;
    if (b.BossShielded(r)) {
        Deflect(b, c, r);
        return true;
    }
    if (b.freeze > 0) dmg *= Balance::FreezeBrittle;

    if (k == CellKind::Fuse) {
        // Lighting a fuse sets its hp to 0.5, below this test, so it is queued only once. A hit of
        // 5 or more, after the freeze bonus, shortens the delay to 0.3 s.
        if (b.L.hp[idx] > 0.75f) {
            b.L.hp[idx] = 0.5f;  // lit; further hits change nothing
            b.pools.pending.push_back(Pending{dmg >= 5 ? 0.3f : Balance::FuseTime, c + 0.5f, r + 0.5f,
                                            Balance::FuseRadius, Balance::FuseDamage, idx, true});
            const Vec2 at = b.CellCentre(c, r);
            Emit(b, FxType::Warn, at.x, at.y, 3, 2.5f);
        }
        return true;
    }

    const int sid = b.L.slab[idx];
    // Id 0 stands for no slab, so slot 0 of the list is never looked up.
    Slab* linked = sid > 0 && sid < static_cast<int>(b.L.slabs.size()) ? &b.L.slabs[sid] : nullptr;

    if (k != CellKind::Gate && k != CellKind::Core && k != CellKind::Generator) {
        // Cells tied to a generator cannot be damaged until that generator is dead.
        if (linked && linked->alive && linked->kind == CellKind::Generator) {
            Deflect(b, c, r);
            return true;
        }
        b.L.hp[idx] -= dmg;
        // An index joins the hot list only if it is not glowing yet; testing after setting the
        // heat would never add it.
        if (b.heat[idx] <= 0) b.hot.push_back(idx);
        b.heat[idx] = 1;
        if (b.L.hp[idx] <= 0) KillCell(b, idx);
        return true;
    }

    if (!linked || !linked->alive) return false;
    Slab& s = *linked;
    if (k == CellKind::Core) {
        if (b.CoreGuarded(s)) {
            Deflect(b, c, r);
            return true;
        }
        if (b.boss.stun > 0) dmg *= Balance::StunDamageMul;
        // Counted after the stun and freeze factors, as BossVertical compares it with the cores'
        // maximum health.
        b.boss.slamDealt += dmg;
        s.heat = 1;
        s.hp -= dmg;
        const Vec2 at = b.CellCentre(c, r);
        Emit(b, FxType::CoreHit, at.x, at.y, b.L.tint[idx]);
    } else {
        s.heat = 1;
        s.hp -= dmg;
    }
    if (s.hp <= 0) KillSlab(b, s);
    return true;
}

void BattleRules::Deflect(Battle& b, int c, int r) {
    // One event is enough for many deflected hits; the flag holds back the others until it is
    // cleared.
    if (b.deflectFx) return;
    b.deflectFx = true;
    const Vec2 at = b.CellCentre(c, r);
    Emit(b, FxType::Deflect, at.x, at.y, 9);
}

// Empties one cell and pays out everything that hangs on a kill. The cell must not be empty, or
// remaining would drop too far. The kind is read first because the switch below still needs it.
void BattleRules::KillCell(Battle& b, int i) {
    const int c = i % Battle::C, r = i / Battle::C;
    const CellKind k = b.L.kind[i];
    const Vec2 at = b.CellCentre(c, r);

    b.L.kind[i] = CellKind::Empty;
    b.remaining--;
    b.destroyed++;
    b.combo++;
    b.carry.bestCombo = std::max(b.carry.bestCombo, b.combo);
    b.comboTimer = Balance::ComboWindow + b.perks->comboAdd;
    // The bonus is a whole number: a combo of 23 gives 10 + 4 = 14 points.
    b.carry.score += 10 + b.combo / 5;

    if (b.perks->healEvery > 0 && ++b.healCount >= b.perks->healEvery) {
        b.healCount = 0;
        b.carry.shield = std::min(b.carry.maxShield, b.carry.shield + 1);
    }
    // Kills during overdrive add no charge, so one overdrive cannot fill the meter for the next.
    if (b.overdrive <= 0) {
        b.carry.charge =
            std::min(Balance::OverdriveNeed,
                     b.carry.charge + Balance::ChargeMul(b.loadout.chargeLv) * b.perks->chargeMul);
    }
    if (b.carry.charge >= Balance::OverdriveNeed && b.overdrive <= 0 && !b.readyAnnounced) {
        b.readyAnnounced = true;
        Emit(b, FxType::Ready, at.x, at.y);
    }
    b.coinFrac += Balance::CoinsPerCell;
    if (b.coinFrac >= 1) {
        // Keeps the fraction above 1, so no part of a coin is lost.
        b.coinFrac -= 1;
        b.carry.coins++;
    }
    Emit(b, FxType::Debris, at.x, at.y, b.L.tint[i], static_cast<float>(k));

    switch (k) {
        case CellKind::Egg:
            if (b.carry.caliber < Balance::MaxCaliber) {
                b.carry.caliber++;
            } else {
                b.carry.coins += 5;
                b.carry.score += 300;
            }
            Emit(b, FxType::Egg, at.x, at.y, 8, static_cast<float>(b.carry.caliber));
            break;
        case CellKind::Credit:
            b.carry.coins += Balance::CoinsPerCreditCell;
            Emit(b, FxType::Coin, at.x, at.y, 8, 1);
            break;
        case CellKind::Bomb:
            // The blast is queued instead of run here, so neighbouring bombs go off one after
            // another without nested calls. Its height is stored as a grid row, which lets it
            // follow the grid as it scrolls.
            b.pools.pending.push_back(Pending{0.07f, c + 0.5f, r + 0.5f, Balance::BombRadius * b.perks->bombMul,
                                            Balance::BombDamage, -1, false});
            break;
        default:
            break;
    }

    // Announces multiples of 25 below 100, of 100 below 400 and of 200 from there on. Going from
    // 49 to 50, 50 / 25 = 2 exceeds 49 / 25 = 1, so the event is sent.
    const int step = b.combo < 100 ? 25 : (b.combo < 400 ? 100 : 200);
    if (b.combo >= 25 && b.combo / step > b.lastMilestone / step) {
        Emit(b, FxType::Combo, at.x, at.y, 0, static_cast<float>(b.combo));
    }
    // Holds the combo of the latest kill, not the latest milestone. After a combo restarts it is
    // low again, so the same milestones can be announced anew.
    b.lastMilestone = b.combo;
}

// Clears a dead gate and grants its reward, or passes a core or generator on to OnBossSlabKilled.
// Only the death of the last core goes on to the end of the fight.
void BattleRules::KillSlab(Battle& b, Slab& s) {
    s.alive = false;
    const Vec2 centre = b.SlabCentre(s);

    if (s.kind == CellKind::Gate) {
        for (int r = s.y; r < s.y + s.h; r++) {
            for (int c = s.x; c < s.x + s.w; c++) {
                if (!b.L.InGrid(c, r)) continue;
                const int i = LevelData::Index(c, r);
                // Skips cells inside the gate's rectangle that are already empty or now belong to
                // something else, so remaining drops only for the gate's own cells.
                if (b.L.slab[i] != s.id || b.L.kind[i] == CellKind::Empty) continue;
                b.L.kind[i] = CellKind::Empty;
                b.remaining--;
                if (((c - s.x) + (r - s.y)) % 2 == 0) {
                    const Vec2 at = b.CellCentre(c, r);
                    Emit(b, FxType::Debris, at.x, at.y, b.L.tint[i], 5);
                }
            }
        }
        b.Grant(s.gate);
        Emit(b, FxType::GateBreak, centre.x, centre.y, LevelGen::GateTint(s.gate), static_cast<float>(s.gate));
        b.carry.score += 500;
        return;
    }

    if (!OnBossSlabKilled(b, s)) return;

    b.bossDying = true;
    b.endTimer = 2.6f;
    b.pools.spikes.clear();
    Emit(b, FxType::BossDeath, centre.x, centre.y, 6);
    const int blasts = b.L.big ? 26 : 10;
    for (int i = 0; i < blasts; i++) {
        const float u1 = static_cast<float>(b.rng.NextDouble());
        const float u2 = static_cast<float>(b.rng.NextDouble());
        // For a big boss the last blast is due at 0.05 + 0.07 * 25 = 1.8 s, within the 2.6 s of
        // endTimer.
        b.pools.pending.push_back(
            Pending{0.05f + 0.07f * i, 1 + 34 * u1, b.L.bossRow + b.L.bossH * u2, 6.5f, 100000000.0f, -1, false});
    }
    if (b.L.big) {
        b.carry.score += 5000;
        b.carry.coins += 60;
    } else {
        b.carry.score += 1500;
        b.carry.coins += 20;
    }
}

void Battle::Grant(GateType g) {
    if (g == GateType::Shield) {
        // The limit rises before the refill, so the healing can use the new room. The shield then
        // also gains a level below, like the other gates.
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

// Damages the player if asked to, then the cells and the shards in reach. The loops cover the
// circle's bounding box clipped to the grid, and the distance test cuts the corners off.
void BattleRules::Explode(Battle& b, float wx, float wy, float radius, float dmg, bool hurts) {
    const Vec2 pc = b.PlayerCentre();
    if (hurts && Vec2::Distance({wx, wy}, pc) < radius + 3) Hurt(b, Balance::FuseHurt, wx, wy, Battle::HurtOther);

    const int r0 = std::max(0, b.RowAt(wy - radius));
    const int r1 = std::min(b.L.rows - 1, b.RowAt(wy + radius));
    const int c0 = std::max(0, Battle::FloorRow(wx - radius));
    const int c1 = std::min(Battle::C - 1, Battle::FloorRow(wx + radius));
    for (int r = r0; r <= r1; r++) {
        for (int c = c0; c <= c1; c++) {
            const float d = Vec2::Distance(b.CellCentre(c, r), {wx, wy});
            // Damage falls from full at the centre to half at the rim: with radius 6 and distance
            // 3 a cell takes 75%. Shards take double damage without this falloff.
            if (d <= radius) Damage(b, c, r, dmg * (1 - 0.5f * d / radius));
        }
    }
    for (int i = static_cast<int>(b.pools.spikes.size()) - 1; i >= 0; i--) {
        // A hit may shorten the list by more than one entry, so the index is checked again.
        if (i >= static_cast<int>(b.pools.spikes.size())) continue;
        if (Vec2::Distance({b.pools.spikes[i].x, b.pools.spikes[i].y}, {wx, wy}) < radius) HitSpike(b, i, 2 * dmg);
    }
    Emit(b, FxType::Explosion, wx, wy, 3, radius);
}

void BattleRules::Shatter(Battle& b, const Bullet& shot, int c, int r) {
    const int lv = b.carry.power[static_cast<int>(GateType::Shrapnel)];
    if (lv <= 0) return;
    const float u = static_cast<float>(b.rng.NextDouble());
    if (u > Balance::ShrapnelChance(lv)) return;

    // The angle is measured from straight up, hence x before y.
    const float base = Atan2(shot.vx, shot.vy);
    const int last = lv / 2 + 1;
    const Vec2 at{c + 0.5f, b.GridY0() + r + 0.5f};
    for (int i = 0; i <= last && b.pools.bulletCount < Balance::MaxBullets; i++) {
        const float v = static_cast<float>(b.rng.NextDouble());
        // At level 3 last is 2, so three fragments leave at about -0.55, 0 and 0.55 from the
        // shot's direction, with up to 0.1 of random spread.
        const float angle = base + (i - last / 2.0f) * 0.55f + (v - 0.5f) * 0.2f;
        // The absolute cosine sends fragments upwards even if their angle points down. They start
        // in the emptied cell, which is noted as their last one.
        b.pools.bullets[b.pools.bulletCount++] =
            Bullet{at.x,  at.y, Sin(angle) * 48, std::fabs(Cos(angle)) * 48, shot.dmg, lv / 2, LevelData::Index(c, r),
                   false, true};
    }
}

// Counts the delayed blasts down and sets off those that are due. Blasts queued on the way land
// behind the current index, so a chain reaction goes on in the next step at the earliest.
void BattleRules::StepPending(Battle& b, float dt) {
    for (int k = static_cast<int>(b.pools.pending.size()) - 1; k >= 0; k--) {
        if (k >= static_cast<int>(b.pools.pending.size())) continue;
        const Pending p = b.pools.pending[k];
        if (p.t - dt > 0) {
            b.pools.pending[k].t = p.t - dt;
            continue;
        }
        // Removed before the explosion, which may append to the same list; p is a copy for that
        // reason.
        b.pools.pending.erase(b.pools.pending.begin() + k);
        const float wy = b.GridY0() + p.gy;
        if (!p.hurts) {
            Explode(b, p.gx, wy, p.r, p.dmg, false);
        } else if (p.cell >= 0 && p.cell < b.L.CellCount() && b.L.kind[p.cell] == CellKind::Fuse) {
            // A fuse blast happens only if its cell still holds a fuse; one that has gone in the
            // meantime is dropped silently. The cell is killed first, so the blast finds it empty.
            KillCell(b, p.cell);
            Explode(b, p.gx, wy, p.r, p.dmg, true);
        }
    }
    StepStrikes(b, dt);
}

}  // namespace lumo
