// Weapons that fire on their own: lightning, laser, missiles, wingmen, plasma.
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/Balance.h"
#include "battle/BattleRules.h"
#include "shared/MathUtil.h"

namespace lumo {

namespace {

// Runs the weapons that need no trigger, each at the power level held in b.carry.power, where
// level 0 leaves it off. Every weapon counts down its own timer in b.cd and acts when it runs out.
// Lightning and laser do their damage at once, while missiles, plasma and wingman shots are put
// into b.pools; StepMissiles and StepOrbs carry the first two on from there. Most damage is scaled
// by DamageFactor at the moment it is worked out. Random picks come from b.rng, so adding,
// dropping or reordering draws changes everything drawn afterwards.
int Level(const Battle& b, GateType g) { return b.carry.power[static_cast<int>(g)]; }

}  // namespace

// Strikes the first cell along the aim, then hops between random occupied cells, hurting a 3 by 3
// block at each stop.
void BattleRules::Lightning(Battle& b, float dt) {
    const int lv = Level(b, GateType::Lightning);
    if (lv <= 0) return;
    b.cd.boltCd -= dt;
    if (b.cd.boltCd > 0) return;

    int hc = 0, hr = 0;
    Vec2 end;
    if (!Raycast(b, b.Gun(), b.AimDir(), hc, hr, end)) {
        // With nothing in the line of fire, it looks again after 0.15 s and does not spend the
        // full interval.
        b.cd.boltCd = 0.15f;
        return;
    }
    b.cd.boltCd = Balance::LightningInterval(lv) * (b.overdrive > 0 ? 0.5f : 1.0f);

    const int jumps = Balance::LightningChains(lv) + b.perks->chainsAdd;
    // The reference leads into b.pools.bolts, so no bolt may be added or removed until this
    // function is done with it.
    Bolt& bolt = b.pools.bolts.emplace_back();
    if (!b.pools.boltPool.empty()) {
        bolt.pts = std::move(b.pools.boltPool.back());
        b.pools.boltPool.pop_back();
        bolt.pts.clear();
    }
    // Room for the muzzle, the first cell and one point per jump: 3 jumps need 5.
    bolt.pts.reserve(static_cast<size_t>(std::max(0, jumps)) + 2);
    bolt.ttl = 0.2f;
    bolt.seed = b.rng.Next();
    // This first point is in world coordinates, unlike the cell points that follow, so the visited
    // test starts at index 1.
    bolt.pts.push_back(b.Gun() + b.AimDir() * b.MuzzleDist());

    // pts[1..] are the cells visited so far, in grid coordinates.
    const auto visited = [&bolt](int c, int r) {
        for (size_t k = 1; k < bolt.pts.size(); k++) {
            // Exact comparison works because both sides are a whole number plus a half, which a
            // float holds exactly at this size.
            if (bolt.pts[k].x == c + 0.5f && bolt.pts[k].y == r + 0.5f) return true;
        }
        return false;
    };

    const float m = DamageFactor(b) * Balance::LightningDamage(lv);
    int c = hc, r = hr;
    // The first strike is not a jump, so 3 jumps hit up to 4 cells.
    for (int hop = 0; hop <= jumps; hop++) {
        bolt.pts.push_back({c + 0.5f, r + 0.5f});
        const Vec2 at = b.CellCentre(c, r);
        Emit(b, FxType::Zap, at.x, at.y);

        for (int dr = -1; dr <= 1; dr++) {
            for (int dc = -1; dc <= 1; dc++) Damage(b, c + dc, r + dr, dc == 0 && dr == 0 ? m : m / 2);
        }

        // The search runs on every hop, the last one included, so the draws stay in step.
        const int r0 = b.FirstVisibleRow(), r1 = b.LastVisibleRow();
        bool found = false;
        for (int t = 0; t < 36 && !found; t++) {
            const int dc = b.rng.Next(-8, 9);
            const int dr = b.rng.Next(-6, 9);
            const int nc = c + dc, nr = r + dr;
            if (nr < r0 || nr > r1 || !b.Occupied(nc, nr) || visited(nc, nr)) continue;
            // The corners of the block just damaged lie at distance 2, so the next stop is always
            // outside it.
            if (std::abs(dc) + std::abs(dr) <= 2) continue;
            c = nc;
            r = nr;
            found = true;
        }
        // When 36 tries find no cell, the chain ends early.
        if (!found) break;
    }
}

void BattleRules::RetireBolt(Battle& b, int k) {
    if (k < 0 || k >= static_cast<int>(b.pools.bolts.size())) return;
    Projectiles& p = b.pools;
    // The buffer is kept only while the pool has spare capacity, so the pool itself never
    // reallocates; otherwise it is freed with the bolt. The move has to come before the erase.
    if (p.boltPool.size() < p.boltPool.capacity()) p.boltPool.push_back(std::move(p.bolts[k].pts));
    p.bolts.erase(p.bolts.begin() + k);
}

// Alternates between two states. While laserTime is used up, the recharge timer runs and may start
// a beam; while it lasts, the beam does damage in ticks.
void BattleRules::Laser(Battle& b, float dt) {
    const int lv = Level(b, GateType::Laser);
    if (lv <= 0) return;

    if (b.cd.laserTime <= 0) {
        b.cd.laserCd -= dt * (b.overdrive > 0 ? 2.0f : 1.0f);
        if (b.cd.laserCd <= 0) {
            int hc = 0, hr = 0;
            Vec2 end;
            if (Raycast(b, b.Gun(), b.AimDir(), hc, hr, end)) {
                b.cd.laserCd = Balance::LaserInterval(lv);
                b.cd.laserTime = Balance::LaserDuration(lv) * b.perks->laserMul;
                // Makes the first tick fall due on the next call, since this one returns below.
                b.cd.laserTickCd = 0;
            } else {
                b.cd.laserCd = 0.2f;
            }
        }
        return;
    }

    b.cd.laserTime -= dt;
    b.cd.laserTickCd -= dt;
    if (b.cd.laserTickCd > 0) return;
    b.cd.laserTickCd = Balance::LaserTick;

    const float dmg = DamageFactor(b) * Balance::LaserTickDamage(lv);
    const int beams = Balance::LaserBeams(lv);
    const float y0 = b.GridY0();
    for (int i = 0; i < beams; i++) {
        const float theta = b.LaserAngle(i);
        // The angle is measured from straight up, so 0 gives (0, 1).
        const Vec2 d{Sin(theta), Cos(theta)};
        const Vec2 p = b.Gun() + d * b.MuzzleDist();

        for (int s = static_cast<int>(b.pools.spikes.size()) - 1; s >= 0; s--) {
            if (s >= static_cast<int>(b.pools.spikes.size())) continue;
            const Vec2 rel{b.pools.spikes[s].x - p.x, b.pools.spikes[s].y - p.y};
            // Leaves out shards behind the muzzle.
            if (Vec2::Dot(rel, d) <= 0) continue;
            // Distance from the beam's line, by cross product with the unit direction: for a beam
            // straight up and rel (2, 5) it is 2, a hit if the radius is above 1.2.
            const float off = std::fabs(rel.x * d.y - rel.y * d.x);
            if (off < b.pools.spikes[s].r + 0.8f) HitSpike(b, s, 2 * dmg);
        }

        // Points to the right of the beam; for a beam straight up it is (0.7, 0).
        const Vec2 side = Vec2{d.y, -d.x} * 0.7f;
        // Each of the three tracks remembers its own last cell, so one track does not hide a cell
        // from another.
        int lastC = -1, lastL = -1, lastR = -1;
        Vec2 q = p;
        // Half-unit steps reach at most 100 units. Nothing stops the beam, so it damages every
        // occupied cell its samples touch on the way.
        for (int k = 0; k < 200; k++) {
            q += d * 0.5f;
            if (q.x < -1 || q.x > Balance::Cols + 1 || q.y > b.ViewTop + 1) break;
            LaserTouch(b, q, y0, dmg, lastC);
            if (lv >= 2) {
                LaserTouch(b, q - side, y0, 0.6f * dmg, lastL);
                LaserTouch(b, q + side, y0, 0.6f * dmg, lastR);
            }
        }
    }
}

void BattleRules::LaserTouch(Battle& b, Vec2 p, float y0, float dmg, int& last) {
    const int c = Battle::FloorRow(p.x);
    const int r = Battle::FloorRow(p.y - y0);
    if (!b.L.InGrid(c, r)) return;
    const int idx = LevelData::Index(c, r);
    // Neighbouring samples often fall into the same cell; without this test it would be damaged
    // several times in one tick.
    if (idx == last) return;
    last = idx;
    if (b.L.kind[idx] == CellKind::Empty) return;
    Damage(b, c, r, dmg);
    if (b.rng.Next(3) == 0) Emit(b, FxType::Hit, p.x, p.y, 5, 1);
}

void BattleRules::Missiles(Battle& b, float dt) {
    const int lv = Level(b, GateType::Missile);
    if (lv <= 0) return;
    b.cd.missileCd -= dt * (b.overdrive > 0 ? 2.0f : 1.0f);
    if (b.cd.missileCd > 0) return;
    // Spent before the search, so a salvo without a target still waits the full interval.
    b.cd.missileCd = Balance::MissileInterval(lv);

    const int r0 = std::max(b.FirstVisibleRow(), b.RowAt(8.6f));
    const int r1 = b.LastVisibleRow();
    const int count = Balance::MissileCount(lv) + b.perks->missileAdd;
    for (int i = 0; i < count; i++) {
        int tc = -1, tr = -1;
        // Tries up to 14 random columns and takes the lowest occupied cell of the first column
        // that has one.
        for (int t = 0; t < 14 && tc < 0; t++) {
            const int col = b.rng.Next(Balance::Cols);
            for (int r = r0; r <= r1; r++) {
                if (!b.Occupied(col, r)) continue;
                tc = col;
                tr = r + std::min(2, r1 - r);  // two rows deeper into the wall where there is room
                break;
            }
        }
        if (tc < 0) break;

        const float u = static_cast<float>(b.rng.NextDouble());
        float e = 0.6f + 0.6f * u;
        // Missiles leave alternately to the left and right, the first one to the left.
        if (i % 2 == 0) e = -e;
        Missile ms;
        ms.x = Balance::PlayerX + 1.2f * e;
        ms.y = 7;
        ms.vx = 16 * e;
        ms.vy = 9;
        ms.life = 0;
        ms.tc = tc;
        ms.tr = tr;
        b.pools.missiles.push_back(ms);
        Emit(b, FxType::MissileLaunch, Balance::PlayerX, 7, 3);
    }
}

// Steers every missile to its cell and sets it off on arrival, on contact or when its time is up.
void BattleRules::StepMissiles(Battle& b, float dt) {
    // Keeps the level at 1 or more for the lookups at detonation, which use the level held then
    // and not the one at launch.
    const int lv = std::max(1, Level(b, GateType::Missile));
    for (int i = static_cast<int>(b.pools.missiles.size()) - 1; i >= 0; i--) {
        Missile& m = b.pools.missiles[i];
        m.life += dt;
        // Worked out afresh each step from the grid's origin, so the aim follows the cell as the
        // grid moves.
        const Vec2 target{m.tc + 0.5f, b.GridY0() + m.tr + 0.5f};
        const Vec2 desired = (target - Vec2{m.x, m.y}).Normalized() * 34;
        // Steering tightens with age: at dt 0.05 a new missile corrects about 12 percent of its
        // velocity error, one a second old about 57.
        const float k = Clamp01(dt * (2.5f + 9 * m.life));
        m.vx += (desired.x - m.vx) * k;
        m.vy += (desired.y - m.vy) * k;
        m.x += m.vx * dt;
        m.y += m.vy * dt;

        // The distance test is squared, so arrival means within about 1.26. Contact with other
        // cells counts only after 0.25 s, and 2.5 s ends any flight.
        const bool boom = m.life > 2.5f || (Vec2{m.x, m.y} - target).SqrMagnitude() < 1.6f ||
                          (m.life > 0.25f && b.Occupied(Battle::FloorRow(m.x), b.RowAt(m.y)));
        if (!boom) continue;
        // The erase invalidates m, so Explode works from a copy.
        const Missile gone = m;
        b.pools.missiles.erase(b.pools.missiles.begin() + i);
        Explode(b, gone.x, gone.y, Balance::MissileRadius(lv), DamageFactor(b) * Balance::MissileDamage(lv), false);
    }
}

void BattleRules::Wingmen(Battle& b, float dt) {
    const int n = b.WingCount();
    if (n == 0) return;
    b.cd.wingCd -= dt;
    if (b.cd.wingCd > 0) return;

    const int lv = Level(b, GateType::Wingman);
    const int k = b.cd.wingTurn % n;
    b.cd.wingTurn++;
    // The wingmen take turns, so dividing by n lets each one fire once per interval: two with an
    // interval of 1 s give a shot every 0.5 s.
    b.cd.wingCd = Balance::WingmanInterval(lv) / n;
    const Vec2 pos = b.WingPos(k);

    // The player's own aim is used when neither a shard nor a cell is found.
    Vec2 dir = b.AimDir();
    int best = -1;
    float bestD = std::numeric_limits<float>::infinity();
    for (int s = 0; s < static_cast<int>(b.pools.spikes.size()); s++) {
        const Spike& sp = b.pools.spikes[s];
        // Leaves out shards still waiting, the boss's charge orb, and those too high up or not
        // clearly above the wingman.
        if (sp.delay > 0 || sp.kind == 4 || sp.y > 37 || sp.y < pos.y + 1) continue;
        const float d = (Vec2{sp.x, sp.y} - pos).SqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = s;
        }
    }
    if (best >= 0) {
        dir = (Vec2{b.pools.spikes[best].x, b.pools.spikes[best].y} - pos).Normalized();
    } else {
        // Looks 7 columns to each side: from x 11.8 that is columns 4 to 18.
        const int xc = static_cast<int>(pos.x);
        const int c0 = std::max(0, xc - 7), c1 = std::min(Battle::C - 1, xc + 7);
        const int r1 = b.LastVisibleRow();
        bool found = false;
        Vec2 target;
        // Stops after the lowest row that holds a target, so the pick is the nearest in that row
        // and not in the whole wall.
        for (int r = std::max(b.FirstVisibleRow(), b.RowAt(pos.y + 2)); r <= r1 && !found; r++) {
            for (int c = c0; c <= c1; c++) {
                const int i = LevelData::Index(c, r);
                if (b.L.kind[i] == CellKind::Empty || Intangible(b, i)) continue;
                const Vec2 at = b.CellCentre(c, r);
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
    // Stored before the bullet limit is tested, so the wingman turns to its target even when it
    // cannot fire.
    b.cd.wingAim[k] = dir;

    if (b.pools.bulletCount >= Balance::MaxBullets) return;
    const Vec2 start = pos + dir * 1.2f;
    const Vec2 vel = dir * Balance::BulletSpeed;
    // Entries below bulletCount are the live ones. The damage factor adds a fifth per level: level
    // 3 gives 1.6.
    b.pools.bullets[b.pools.bulletCount++] =
        Bullet{start.x, start.y, vel.x, vel.y, (1 + 0.2f * lv) * DamageFactor(b), 0, -1, false, true};
    Emit(b, FxType::Muzzle, pos.x, pos.y, 1, -1);
}

// Fires along the aim whether or not anything is there. Radius and damage are fixed at launch, so
// a later level does not change orbs in flight.
void BattleRules::Plasma(Battle& b, float dt) {
    const int lv = Level(b, GateType::Plasma);
    if (lv <= 0) return;
    b.cd.plasmaCd -= dt;
    if (b.cd.plasmaCd > 0) return;
    b.cd.plasmaCd = Balance::PlasmaInterval(lv);

    const Vec2 muzzle = b.Gun() + b.AimDir() * b.MuzzleDist();
    const Vec2 vel = b.AimDir() * Balance::PlasmaSpeed;
    Orb o;
    o.x = muzzle.x;
    o.y = muzzle.y;
    o.vx = vel.x;
    o.vy = vel.y;
    o.r = Balance::PlasmaRadius(lv);
    o.dmg = DamageFactor(b) * Balance::PlasmaDamage(lv);
    o.tick = 0;
    o.life = 0;
    b.pools.orbs.push_back(o);
    Emit(b, FxType::MissileLaunch, muzzle.x, muzzle.y, 10);
}

void BattleRules::StepOrbs(Battle& b, float dt) {
    for (int i = static_cast<int>(b.pools.orbs.size()) - 1; i >= 0; i--) {
        Orb& o = b.pools.orbs[i];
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
        if (o.life > 6 || o.y > b.ViewTop + 3) {
            b.pools.orbs.erase(b.pools.orbs.begin() + i);
            continue;
        }
        o.tick -= dt;
        // Movement runs every step, but damage only about ten times a second. An orb is not used
        // up by what it hits.
        if (o.tick > 0) continue;
        o.tick = 0.1f;

        const Orb hit = o;
        const int r0 = std::max(0, b.RowAt(hit.y - hit.r)), r1 = std::min(b.L.rows - 1, b.RowAt(hit.y + hit.r));
        const int c0 = std::max(0, Battle::FloorRow(hit.x - hit.r));
        const int c1 = std::min(Battle::C - 1, Battle::FloorRow(hit.x + hit.r));
        for (int r = r0; r <= r1; r++) {
            for (int c = c0; c <= c1; c++) {
                // A cell counts when its centre lies within the radius; the row and column limits
                // above only narrow the search.
                if (Vec2::Distance(b.CellCentre(c, r), {hit.x, hit.y}) <= hit.r) Damage(b, c, r, hit.dmg);
            }
        }
        // HitSpike may erase the shard, hence the backward walk.
        for (int s = static_cast<int>(b.pools.spikes.size()) - 1; s >= 0; s--) {
            if (s >= static_cast<int>(b.pools.spikes.size())) continue;
            const Spike& sp = b.pools.spikes[s];
            if (Vec2::Distance({sp.x, sp.y}, {hit.x, hit.y}) < hit.r + sp.r) {
                HitSpike(b, s, 2 * hit.dmg);
            }
        }
    }
}

int Battle::LaserBeams() const {
    return cd.laserTime > 0 ? Balance::LaserBeams(Level(*this, GateType::Laser)) : 0;
}

float Battle::LaserAngle(int i) const {
    const int beams = Balance::LaserBeams(Level(*this, GateType::Laser));
    // Spreads the beams evenly about the aim: three lie at -0.16, 0 and 0.16, two at -0.08 and
    // 0.08.
    return aim + 0.16f * (i - (beams - 1) / 2.0f);
}

int Battle::WingCount() const {
    const int lv = Level(*this, GateType::Wingman);
    return lv <= 0 ? 0 : Balance::WingmanCount(lv);
}

Vec2 Battle::WingPos(int i) const {
    // There are just two places, so every index above 0 shares the right-hand column.
    const float x = i == 0 ? 11.8f : 24.2f;
    // Bobs by 0.35 about height 6.2, with the index shifting the phase so that the two do not move
    // together.
    return {x, 6.2f + 0.35f * Sin(2.0f * i + 3 * time)};
}

}  // namespace lumo
