/*
 * Chooses a world point to shoot at and turns a point into an aim angle. Pick tries its targets in
 * order of urgency and returns at the first that fits, so the order of its blocks is the priority:
 * near shards, generators outside the boss band, a close wall, boss parts and gates, farther
 * shards, gates again, then a sweep over the remaining cells. Nothing is kept between calls: the
 * sways come from t alone, so the same battle and time give the same point.
 */
#include "battle/AutoPilot.h"

#include <algorithm>
#include <cstdlib>

#include "battle/Balance.h"
#include "battle/Battle.h"
#include "shared/MathUtil.h"

namespace lumo::AutoPilot {

namespace {

// Below any distance, so an orb beats every other shard and also passes the "under 30" test that
// returns at once.
constexpr float ChargeOrbScore = -1;
constexpr int ChargeOrbKind = 4;

bool GateWanted(const Battle& b, const Slab& s) {
    const int g = static_cast<int>(s.gate);
    return g >= 0 && g < GateTypeCount && b.carry.power[g] < Balance::MaxPower;
}

// A gate value outside the table counts as full power, so it loses ties against gates that can
// still be raised.
int PowerOf(const Battle& b, const Slab& s) {
    const int g = static_cast<int>(s.gate);
    return g >= 0 && g < GateTypeCount ? b.carry.power[g] : Balance::MaxPower;
}

}  // namespace

Vec2 Pick(const Battle& b, float t) {
    const Vec2 gun = b.Gun();
    const float y0 = b.GridY0();

    // Shards the gun can still reach; a charge orb always comes first.
    const Spike* best = nullptr;
    // The starting value is not compared with anything: the first reachable shard is taken because
    // best is still null.
    float bestScore = 0;
    for (const Spike& s : b.pools.spikes) {
        if (s.y < 8.5f) continue;
        float score;
        if (s.kind == ChargeOrbKind) {
            score = ChargeOrbScore;
        } else {
            score = Vec2::Distance({s.x, s.y}, gun);
            // A shard that still waits costs 12 more: at distance 20 it scores 32, so it loses to
            // a moving one at 31 and misses the early return.
            if (s.delay > 0.4f) score += 12;
        }
        if (!best || score < bestScore) {
            best = &s;
            bestScore = score;
        }
    }
    Vec2 shardAim;
    if (best) {
        shardAim = {best->x, best->y};
        // Leads a moving shard by 0.12 seconds of its velocity; waiting shards and orbs are aimed
        // at where they are.
        if (!(best->delay > 0 || best->kind == ChargeOrbKind)) shardAim += Vec2{best->vx, best->vy} * 0.12f;
        if (bestScore < 30) return shardAim;
    }

    for (const Slab& s : b.L.slabs) {
        if (!s.alive || s.kind != CellKind::Generator || b.InBand(s.y)) continue;
        const float bottom = y0 + s.y;
        if (bottom > 12.6f && bottom < b.ViewTop - 1) return b.SlabCentre(s);
    }

    // Looks up the four middle columns for the lowest blocking cell. Gates do not block. u becomes
    // the height of that cell's centre and v is 2.6 less, so v < 14 below means a centre under
    // 16.6.
    bool wall = false;
    float u = 0, v = 0;
    const int last = b.LastVisibleRow();
    for (int r = std::max(0, b.RowAt(7.6f)); r <= last && !wall; r++) {
        for (int c = 16; c <= 19; c++) {
            const CellKind k = b.L.KindAt(c, r);
            if (k == CellKind::Empty || k == CellKind::Gate) continue;
            wall = true;
            u = y0 + r + 0.5f;
            v = u - 2.6f;
            break;
        }
    }
    const Vec2 wallAim{Balance::PlayerX + 1.6f * Sin(7 * t), u};
    if (wall && v < 14) return wallAim;

    if (b.boss.bossHover && !b.bossDying) {
        const Slab* cand = nullptr;
        bool coreStep = true;
        if (b.Has(Mod::Guard)) {
            for (const Slab& s : b.L.slabs) {
                if (s.alive && s.kind == CellKind::Generator && b.InBand(s.y)) {
                    cand = &s;
                    break;
                }
            }
            // While the main core is guarded the generator stays the target; otherwise an
            // unguarded core replaces it.
            if (cand && b.boss.core && b.CoreGuarded(*b.boss.core)) coreStep = false;
        }
        if (coreStep) {
            for (const Slab* c : b.boss.cores) {
                if (c->alive && !b.CoreGuarded(*c)) {
                    cand = c;
                    break;
                }
            }
        }
        // Runs last so that a gate with power left to gain overrides the core or generator chosen
        // above.
        for (const Slab& s : b.L.slabs) {
            if (!s.alive || s.kind != CellKind::Gate) continue;
            const float bottom = y0 + s.y;
            if (bottom > 14.6f && bottom < b.ViewTop && GateWanted(b, s)) {
                cand = &s;
                break;
            }
        }
        if (cand) {
            const Vec2 c = b.SlabCentre(*cand);
            return {c.x + 0.8f * Sin(3 * t), c.y};
        }
        if (best) return shardAim;
    }

    if (best) return shardAim;

    if (!wall || v >= 24) {
        const Slab* gate = nullptr;
        for (const Slab& s : b.L.slabs) {
            if (!s.alive || s.kind != CellKind::Gate) continue;
            const float bottom = y0 + s.y;
            if (bottom < 7.6f || bottom > b.ViewTop - 1) continue;
            // The lowest gate wins; of two in the same row, the one whose power is lower.
            if (!gate || s.y < gate->y || (s.y == gate->y && PowerOf(b, s) < PowerOf(b, *gate))) gate = &s;
        }
        if (gate) {
            const Vec2 c = b.SlabCentre(*gate);
            return {c.x + 3 * Sin(4 * t), c.y};
        }
    }

    if (!wall || v >= 40) {
        const float x = Balance::PlayerX + 16 * Sin(1.7f * t);
        const int xc = static_cast<int>(x);
        for (int r = std::max(0, b.RowAt(8.6f)); r <= last; r++) {
            // x, x-1, x+1, x-2, x+2, ...: 36 tests, nearest columns first.
            for (int k = 0; k < Balance::Cols; k++) {
                // Clamp keeps the column inside the grid, so near an edge the border column may be
                // tested more than once.
                const int off = (k + 1) / 2 * (k % 2 == 1 ? -1 : 1);
                const int c = Clamp(xc + off, 0, Balance::Cols - 1);
                if (b.Occupied(c, r)) return b.CellCentre(c, r);
            }
        }
        return {x, b.ViewTop};
    }

    // Reached only with a wall whose v is under 40, so wallAim holds a real height here.
    return wallAim;
}

float AngleTo(const Battle& b, Vec2 target) {
    const Vec2 gun = b.Gun();
    // The sideways distance goes first, which makes 0 straight up. The height is held to at least
    // 6, so a target beside or below the gun still gives an upward angle: 6 to the right and 2
    // below gives Atan2(6, 6), about 0.785.
    const float a = Atan2(target.x - gun.x, std::max(target.y - gun.y, 6.0f));
    return Clamp(a, -Balance::MaxAim, Balance::MaxAim);
}

}  // namespace lumo::AutoPilot
