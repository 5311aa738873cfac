// Weapons that fire on their own: lightning, laser, missiles, wingmen, plasma.
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/Balance.h"
#include "battle/Battle.h"
#include "shared/MathUtil.h"

namespace lumo {

namespace {

int Level(const Battle& b, GateType g) { return b.carry.power[static_cast<int>(g)]; }

}  // namespace

// Strikes the first cell along the aim, then hops to random occupied cells, recording the path in
// a Bolt for drawing while damage lands immediately.
void Battle::Lightning(float dt) {
    const int lv = Level(*this, GateType::Lightning);
    if (lv <= 0) return;
    cd.boltCd -= dt;
    if (cd.boltCd > 0) return;

    int hc = 0, hr = 0;
    Vec2 end;
    if (!Raycast(Gun(), AimDir(), hc, hr, end)) {
        // With nothing in the line of fire the shot is not spent; it tries again after 0.15.
        cd.boltCd = 0.15f;
        return;
    }
    // Overdrive counts at the moment of firing and halves the whole next wait, unlike the laser
    // and missiles, whose timers run twice as fast while it lasts.
    cd.boltCd = Balance::LightningInterval(lv) * (overdrive > 0 ? 0.5f : 1.0f);

    const int jumps = Balance::LightningChains(lv) + perks->chainsAdd;
    Bolt& bolt = pools.bolts.emplace_back();
    if (!pools.boltPool.empty()) {
        // Takes over a point buffer handed back by RetireBolt. It still holds the old path, so it
        // is cleared, which keeps its memory.
        bolt.pts = std::move(pools.boltPool.back());
        pools.boltPool.pop_back();
        bolt.pts.clear();
    }
    // Room for the muzzle, the first cell and one per jump: 3 jumps need 5 points. The max keeps a
    // negative jump count from becoming a huge size.
    bolt.pts.reserve(static_cast<size_t>(std::max(0, jumps)) + 2);
    bolt.ttl = 0.2f;
    bolt.seed = rng.Next();
    // The first point is in field coordinates, unlike the rest, so visited starts at index 1.
    bolt.pts.push_back(Gun() + AimDir() * MuzzleDist());

    // pts[1..] are the cells visited so far, in grid coordinates.
    const auto visited = [&bolt](int c, int r) {
        for (size_t k = 1; k < bolt.pts.size(); k++) {
            // Exact comparison works because both sides come from the same small integers plus one
            // half, which a float holds without rounding.
            if (bolt.pts[k].x == c + 0.5f && bolt.pts[k].y == r + 0.5f) return true;
        }
        return false;
    };

    const float m = DamageFactor() * Balance::LightningDamage(lv);
    int c = hc, r = hr;
    for (int hop = 0; hop <= jumps; hop++) {
        bolt.pts.push_back({c + 0.5f, r + 0.5f});
        const Vec2 at = CellCentre(c, r);
        Emit(FxType::Zap, at.x, at.y);

        for (int dr = -1; dr <= 1; dr++) {
            // The struck cell takes full damage and its eight neighbours half.
            for (int dc = -1; dc <= 1; dc++) Damage(c + dc, r + dr, dc == 0 && dr == 0 ? m : m / 2);
        }

        // The search runs on every hop, the last one included, so the draws stay in step.
        const int r0 = FirstVisibleRow(), r1 = LastVisibleRow();
        bool found = false;
        for (int t = 0; t < 36 && !found; t++) {
            const int dc = rng.Next(-8, 9);
            const int dr = rng.Next(-6, 9);
            const int nc = c + dc, nr = r + dr;
            if (nr < r0 || nr > r1 || !Occupied(nc, nr) || visited(nc, nr)) continue;
            // Rejects the 3 by 3 block just damaged and the cells two straight steps away: an
            // offset of (1, 1) fails, (2, 1) passes.
            if (std::abs(dc) + std::abs(dr) <= 2) continue;
            c = nc;
            r = nr;
            found = true;
        }
        // After 36 failed tries the chain ends early, so a thin wall gives a shorter bolt.
        if (!found) break;
    }
}

void Battle::RetireBolt(int k) {
    if (k < 0 || k >= static_cast<int>(pools.bolts.size())) return;
    // The pool takes a buffer only while it has spare capacity, so it never reallocates; otherwise
    // the buffer is freed with the bolt.
    if (pools.boltPool.size() < pools.boltPool.capacity()) pools.boltPool.push_back(std::move(pools.bolts[k].pts));
    pools.bolts.erase(pools.bolts.begin() + k);
}

// Alternates between charging, while laserTime is at or below zero, and burning, when damage is
// dealt in ticks along every beam.
void Battle::Laser(float dt) {
    const int lv = Level(*this, GateType::Laser);
    if (lv <= 0) return;

    if (cd.laserTime <= 0) {
        // Overdrive speeds up charging only; the burn time and tick rate below use plain dt.
        cd.laserCd -= dt * (overdrive > 0 ? 2.0f : 1.0f);
        if (cd.laserCd <= 0) {
            int hc = 0, hr = 0;
            Vec2 end;
            if (Raycast(Gun(), AimDir(), hc, hr, end)) {
                cd.laserCd = Balance::LaserInterval(lv);
                cd.laserTime = Balance::LaserDuration(lv) * perks->laserMul;
                // Zero makes the first burning step deal damage at once.
                cd.laserTickCd = 0;
            } else {
                cd.laserCd = 0.2f;
            }
        }
        return;
    }

    cd.laserTime -= dt;
    cd.laserTickCd -= dt;
    if (cd.laserTickCd > 0) return;
    cd.laserTickCd = Balance::LaserTick;

    const float dmg = DamageFactor() * Balance::LaserTickDamage(lv);
    const int beams = Balance::LaserBeams(lv);
    const float y0 = GridY0();
    for (int i = 0; i < beams; i++) {
        const float theta = LaserAngle(i);
        // Angles are measured from straight up, so 0 gives (0, 1) and positive angles lean right.
        const Vec2 d{Sin(theta), Cos(theta)};
        const Vec2 p = Gun() + d * MuzzleDist();

        // Goes backwards because HitSpike may erase the shard at s.
        for (int s = static_cast<int>(pools.spikes.size()) - 1; s >= 0; s--) {
            if (s >= static_cast<int>(pools.spikes.size())) continue;
            const Vec2 rel{pools.spikes[s].x - p.x, pools.spikes[s].y - p.y};
            if (Vec2::Dot(rel, d) <= 0) continue;
            // For a unit direction the cross product is the distance from the beam's line. A shard
            // with r = 1 is hit within 1.8 of it.
            const float off = std::fabs(rel.x * d.y - rel.y * d.x);
            if (off < pools.spikes[s].r + 0.8f) HitSpike(s, 2 * dmg);
        }

        const Vec2 side = Vec2{d.y, -d.x} * 0.7f;
        // One memory per ray keeps a ray from hitting the same cell on consecutive samples. The
        // rays don't share it, so a cell under two rays is hit twice.
        int lastC = -1, lastL = -1, lastR = -1;
        Vec2 q = p;
        // Walks up to 100 units in half-unit steps and does not stop at occupied cells, so the
        // beam pierces the whole wall.
        for (int k = 0; k < 200; k++) {
            q += d * 0.5f;
            if (q.x < -1 || q.x > Balance::Cols + 1 || q.y > ViewTop + 1) break;
            LaserTouch(q, y0, dmg, lastC);
            if (lv >= 2) {
                // From level 2 two side rays, 0.7 either side of the centre, add 60 percent damage
                // each.
                LaserTouch(q - side, y0, 0.6f * dmg, lastL);
                LaserTouch(q + side, y0, 0.6f * dmg, lastR);
            }
        }
    }
}

void Battle::LaserTouch(Vec2 p, float y0, float dmg, int& last) {
    const int c = FloorRow(p.x);
    const int r = FloorRow(p.y - y0);
    if (!L.InGrid(c, r)) return;
    const int idx = LevelData::Index(c, r);
    if (idx == last) return;
    // Stored before the empty check, so last follows the ray through gaps as well.
    last = idx;
    if (L.kind[idx] == CellKind::Empty) return;
    Damage(c, r, dmg);
    if (rng.Next(3) == 0) Emit(FxType::Hit, p.x, p.y, 5, 1);
}

// Launches a volley in which each missile gets its own target cell; StepMissiles then steers and
// detonates them.
void Battle::Missiles(float dt) {
    const int lv = Level(*this, GateType::Missile);
    if (lv <= 0) return;
    cd.missileCd -= dt * (overdrive > 0 ? 2.0f : 1.0f);
    if (cd.missileCd > 0) return;
    cd.missileCd = Balance::MissileInterval(lv);

    const int r0 = std::max(FirstVisibleRow(), RowAt(8.6f));
    const int r1 = LastVisibleRow();
    const int count = Balance::MissileCount(lv) + perks->missileAdd;
    for (int i = 0; i < count; i++) {
        int tc = -1, tr = -1;
        // Tries up to 14 random columns and takes the lowest occupied row of the first column that
        // has one.
        for (int t = 0; t < 14 && tc < 0; t++) {
            const int col = rng.Next(Balance::Cols);
            for (int r = r0; r <= r1; r++) {
                if (!Occupied(col, r)) continue;
                tc = col;
                // With the lowest cell in row 5 and r1 at 6, the target becomes row 6.
                tr = r + std::min(2, r1 - r);  // two rows deeper into the wall where there is room
                break;
            }
        }
        // No target ends the volley, though the cooldown has already been spent.
        if (tc < 0) break;

        const float u = static_cast<float>(rng.NextDouble());
        float e = 0.6f + 0.6f * u;
        // Launches alternate sides, even ones to the left: u = 0.5 gives e = 0.9, so x is 18 -/+
        // 1.08 and vx is -/+ 14.4.
        if (i % 2 == 0) e = -e;
        Missile ms;
        ms.x = 18 + 1.2f * e;
        ms.y = 7;
        ms.vx = 16 * e;
        ms.vy = 9;
        ms.life = 0;
        ms.tc = tc;
        ms.tr = tr;
        pools.missiles.push_back(ms);
        Emit(FxType::MissileLaunch, 18, 7, 3);
    }
}

void Battle::StepMissiles(float dt) {
    // At least 1, so missiles still in flight use valid tables if the weapon's level is 0.
    const int lv = std::max(1, Level(*this, GateType::Missile));
    for (int i = static_cast<int>(pools.missiles.size()) - 1; i >= 0; i--) {
        Missile& m = pools.missiles[i];
        m.life += dt;
        const Vec2 target{m.tc + 0.5f, GridY0() + m.tr + 0.5f};
        const Vec2 desired = (target - Vec2{m.x, m.y}).Normalized() * 34;
        // Steering tightens with age: at dt 0.02 it closes 5 percent of the gap at launch and 23
        // percent after one second.
        const float k = Clamp01(dt * (2.5f + 9 * m.life));
        m.vx += (desired.x - m.vx) * k;
        m.vy += (desired.y - m.vy) * k;
        m.x += m.vx * dt;
        m.y += m.vy * dt;

        // Bursts on timeout, within about 1.26 of the target, or on any occupied cell. The contact
        // test waits 0.25 so a missile can clear its launch point.
        const bool boom = m.life > 2.5f || (Vec2{m.x, m.y} - target).SqrMagnitude() < 1.6f ||
                          (m.life > 0.25f && Occupied(FloorRow(m.x), RowAt(m.y)));
        if (!boom) continue;
        // Copied and erased before the explosion, so nothing done by Explode can touch this entry
        // through a stale reference.
        const Missile gone = m;
        pools.missiles.erase(pools.missiles.begin() + i);
        Explode(gone.x, gone.y, Balance::MissileRadius(lv), DamageFactor() * Balance::MissileDamage(lv), false);
    }
}

void Battle::Wingmen(float dt) {
    const int n = WingCount();
    if (n == 0) return;
    cd.wingCd -= dt;
    if (cd.wingCd > 0) return;

    const int lv = Level(*this, GateType::Wingman);
    const int k = cd.wingTurn % n;
    cd.wingTurn++;
    // The wingmen share one timer and take turns. With two of them and an interval of 1, a shot
    // leaves every 0.5 and each fires once per 1.
    cd.wingCd = Balance::WingmanInterval(lv) / n;
    const Vec2 pos = WingPos(k);

    Vec2 dir = AimDir();
    int best = -1;
    float bestD = std::numeric_limits<float>::infinity();
    for (int s = 0; s < static_cast<int>(pools.spikes.size()); s++) {
        const Spike& sp = pools.spikes[s];
        // Ignores shards still waiting, the charge orb, and those above 37 or less than 1 above
        // the wingman.
        if (sp.delay > 0 || sp.kind == 4 || sp.y > 37 || sp.y < pos.y + 1) continue;
        const float d = (Vec2{sp.x, sp.y} - pos).SqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = s;
        }
    }
    if (best >= 0) {
        dir = (Vec2{pools.spikes[best].x, pools.spikes[best].y} - pos).Normalized();
    } else {
        const int xc = static_cast<int>(pos.x);
        const int c0 = std::max(0, xc - 7), c1 = std::min(C - 1, xc + 7);
        const int r1 = LastVisibleRow();
        bool found = false;
        Vec2 target;
        // Without a shard to shoot, searches upwards within 7 columns. The first row holding a
        // solid cell is scanned to its end for the nearest one; failing that, the shot follows the
        // player's aim.
        for (int r = std::max(FirstVisibleRow(), RowAt(pos.y + 2)); r <= r1 && !found; r++) {
            for (int c = c0; c <= c1; c++) {
                const int i = LevelData::Index(c, r);
                if (L.kind[i] == CellKind::Empty || Intangible(i)) continue;
                const Vec2 at = CellCentre(c, r);
                const float d = (at - pos).SqrMagnitude();
                if (!found || d < bestD) {
                    bestD = d;
                    target = at;
                    found = true;
                }
            }
        }
        if (found) dir = (target - pos).Normalized();
    }
    // Stored before the bullet limit is checked, so the wingman still turns when no shot can be
    // added.
    cd.wingAim[k] = dir;

    if (pools.bulletCount >= Balance::MaxBullets) return;
    const Vec2 start = pos + dir * 1.2f;
    const Vec2 vel = dir * Balance::BulletSpeed;
    // Base damage rises with level: level 3 gives 1.6 times DamageFactor().
    pools.bullets[pools.bulletCount++] =
        Bullet{start.x, start.y, vel.x, vel.y, (1 + 0.2f * lv) * DamageFactor(), 0, -1, false, true};
    Emit(FxType::Muzzle, pos.x, pos.y, 1, -1);
}

// Fires whenever the timer runs out, without looking for a target first and without an overdrive
// bonus.
void Battle::Plasma(float dt) {
    const int lv = Level(*this, GateType::Plasma);
    if (lv <= 0) return;
    cd.plasmaCd -= dt;
    if (cd.plasmaCd > 0) return;
    cd.plasmaCd = Balance::PlasmaInterval(lv);

    const Vec2 muzzle = Gun() + AimDir() * MuzzleDist();
    const Vec2 vel = AimDir() * Balance::PlasmaSpeed;
    Orb o;
    o.x = muzzle.x;
    o.y = muzzle.y;
    o.vx = vel.x;
    o.vy = vel.y;
    o.r = Balance::PlasmaRadius(lv);
    o.dmg = DamageFactor() * Balance::PlasmaDamage(lv);
    // Zero lets the orb deal damage on its first StepOrbs pass.
    o.tick = 0;
    o.life = 0;
    pools.orbs.push_back(o);
    Emit(FxType::MissileLaunch, muzzle.x, muzzle.y, 10);
}

// Orbs pass through cells and shards, damaging everything in reach every 0.1 until they age out or
// leave the top.
void Battle::StepOrbs(float dt) {
    for (int i = static_cast<int>(pools.orbs.size()) - 1; i >= 0; i--) {
        Orb& o = pools.orbs[i];
        o.life += dt;
        o.x += o.vx * dt;
        o.y += o.vy * dt;
        // Turn back towards the field rather than flip: a flip on every step spent past the rim
        // would pin an orb to the wall when the frame time varies.
        if (o.x < o.r / 2) {
            o.vx = std::fabs(o.vx);
        } else if (o.x > Balance::Cols - o.r / 2) {
            o.vx = -std::fabs(o.vx);
        }
        if (o.life > 6 || o.y > ViewTop + 3) {
            pools.orbs.erase(pools.orbs.begin() + i);
            continue;
        }
        o.tick -= dt;
        if (o.tick > 0) continue;
        o.tick = 0.1f;

        // The copy keeps position and damage fixed while Damage and HitSpike run, whatever they do
        // to the pools.
        const Orb hit = o;
        const int r0 = std::max(0, RowAt(hit.y - hit.r)), r1 = std::min(L.rows - 1, RowAt(hit.y + hit.r));
        const int c0 = std::max(0, FloorRow(hit.x - hit.r)), c1 = std::min(C - 1, FloorRow(hit.x + hit.r));
        for (int r = r0; r <= r1; r++) {
            for (int c = c0; c <= c1; c++) {
                // The row and column range is only a bounding box; a cell counts if its centre
                // lies within the radius.
                if (Vec2::Distance(CellCentre(c, r), {hit.x, hit.y}) <= hit.r) Damage(c, r, hit.dmg);
            }
        }
        for (int s = static_cast<int>(pools.spikes.size()) - 1; s >= 0; s--) {
            if (s >= static_cast<int>(pools.spikes.size())) continue;
            if (Vec2::Distance({pools.spikes[s].x, pools.spikes[s].y}, {hit.x, hit.y}) < hit.r + pools.spikes[s].r) {
                HitSpike(s, 2 * hit.dmg);
            }
        }
    }
}

// Zero between burns, whereas LaserAngle uses the level's beam count at any time.
int Battle::LaserBeams() const {
    return cd.laserTime > 0 ? Balance::LaserBeams(Level(*this, GateType::Laser)) : 0;
}

float Battle::LaserAngle(int i) const {
    const int beams = Balance::LaserBeams(Level(*this, GateType::Laser));
    // Spreads the beams evenly about the aim: three sit at -0.16, 0 and 0.16, two at -0.08 and
    // 0.08.
    return aim + 0.16f * (i - (beams - 1) / 2.0f);
}

int Battle::WingCount() const {
    const int lv = Level(*this, GateType::Wingman);
    return lv <= 0 ? 0 : Balance::WingmanCount(lv);
}

Vec2 Battle::WingPos(int i) const {
    // Places exist for two wingmen, each 6.2 from x = 18; any index other than 0 lands on the
    // right.
    const float x = i == 0 ? 11.8f : 24.2f;
    return {x, 6.2f + 0.35f * Sin(2.0f * i + 3 * time)};
}

}  // namespace lumo
