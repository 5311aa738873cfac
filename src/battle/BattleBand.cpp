// Grid operations on the boss band: shifting, hull rebuild, revivals, dropped gates, rotor, mason, blink.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "battle/Battle.h"
#include "levels/LevelGen.h"
#include "shared/Log.h"
#include "shared/MathUtil.h"

namespace lumo {

namespace {

struct Offset {
    int x, y;
};

// The square ring of side 8 around a 2 x 2 core, relative to the core's lower-left cell:
// bottom left to right, right side up, top right to left, left side down.
constexpr std::array<Offset, 28> MakeRing() {
    std::array<Offset, 28> ring{};
    // The four sides add 8 + 7 + 7 + 6 = 28 cells, since each corner belongs to one side only.
    int n = 0;
    for (int x = -3; x <= 4; x++) ring[n++] = {x, -3};
    for (int y = -2; y <= 4; y++) ring[n++] = {4, y};
    for (int x = 3; x >= -3; x--) ring[n++] = {x, 4};
    for (int y = 3; y >= -2; y--) ring[n++] = {-3, y};
    return ring;
}

constexpr std::array<Offset, 28> Ring = MakeRing();

constexpr float RotorTick = 0.22f;
constexpr float RotorArmorHp = 10000000;
// Out of 28 ring cells 12 stay open and 16 carry armor.
constexpr int RotorGap = 12;
constexpr float MasonTick = 1.1f;
// Both times are read from blinkT, which restarts on the return: the boss is away for 5 - 3.2 =
// 1.8 s of each round.
constexpr float BlinkOutAt = 3.2f;
constexpr float BlinkBackAt = 5;

}  // namespace

// Moves every cell of the clamped rectangle one column towards dir. Without force, one occupied
// cell on the leading edge refuses the shift before anything has moved, so false means an
// unchanged grid. With force, the leading cells are overwritten and lost.
bool Battle::ShiftRows(int r0, int r1, int c0, int c1, int dir, bool force) {
    r0 = std::max(r0, 0);
    r1 = std::min(r1, L.rows - 1);
    c0 = std::max(c0, 0);
    c1 = std::min(c1, C - 1);
    if (c0 > c1) return false;
    const int lead = dir > 0 ? c1 : c0;
    if (!force) {
        for (int r = r0; r <= r1; r++) {
            if (Occupied(lead, r)) return false;
        }
    }
    for (int r = r0; r <= r1; r++) {
        // Reached with an occupied cell only under force; the cell pushed out leaves the count.
        // The other cells just change place.
        if (Occupied(lead, r)) remaining--;
        // Copying begins at the leading edge so that each source is read before it is overwritten.
        // For columns 0 to 3 and dir 1 the order is 2 to 3, 1 to 2, 0 to 1.
        if (dir > 0) {
            for (int c = c1 - 1; c >= c0; c--) Move(LevelData::Index(c, r), LevelData::Index(c + 1, r));
        } else {
            for (int c = c0 + 1; c <= c1; c++) Move(LevelData::Index(c, r), LevelData::Index(c - 1, r));
        }
        // The trailing cell has been copied onward but still holds its old content; left as it is,
        // it would exist twice.
        const int trail = LevelData::Index(dir > 0 ? c0 : c1, r);
        L.kind[trail] = CellKind::Empty;
        L.slab[trail] = 0;
        heat[trail] = 0;
    }
    return true;
}

void Battle::Move(int from, int to) {
    L.kind[to] = L.kind[from];
    L.hp[to] = L.hp[from];
    L.tint[to] = L.tint[from];
    L.slab[to] = L.slab[from];
    hp0[to] = hp0[from];
    // Heat does not travel: the hot list names cells by index, and a copied value would make
    // Damage believe that `to` is already listed.
    heat[to] = 0;
}

// bossApplied is the net number of columns moved and stays within bossSpan on both sides. A
// refused step leaves the cells, bossApplied and the slabs untouched.
bool Battle::ShiftBoss(int dir) {
    if (std::abs(boss.bossApplied + dir) > L.bossSpan) return false;
    if (!ShiftRows(L.bossRow, L.bossRow + L.bossH - 1, 0, C - 1, dir, false)) return false;
    boss.bossApplied += dir;
    for (Slab& s : L.slabs) {
        // Slab origins must follow their cells; Rotor, for one, lays its ring around the core's x
        // and y.
        if (InBand(s.y) && (s.kind == CellKind::Core || s.kind == CellKind::Generator)) s.x += dir;
    }
    return true;
}

// Overwrites whatever is there and cuts its slab link. `remaining` grows only if the cell was
// empty, so repeated calls on one cell count it once.
void Battle::PutCell(int c, int r, CellKind k, float hp, uint8_t tint) {
    if (!L.InGrid(c, r)) return;
    const int i = LevelData::Index(c, r);
    if (L.kind[i] == CellKind::Empty) remaining++;
    L.kind[i] = k;
    L.hp[i] = hp;
    hp0[i] = hp;
    L.tint[i] = tint;
    L.slab[i] = 0;
    heat[i] = 0;
    if (r < lowRow) lowRow = r;
}

// Takes a cell away quietly: unlike KillCell it gives no score, combo, charge or effect.
void Battle::ClearCell(int c, int r) {
    if (!Occupied(c, r)) return;
    const int i = LevelData::Index(c, r);
    L.kind[i] = CellKind::Empty;
    L.slab[i] = 0;
    remaining--;
}

// Refills holes in the hull from the snapshot that BossArrive took, at the health stored there.
// Cells still standing keep their damage.
void Battle::RebuildShell() {
    if (!boss.bossHover || boss.shellKind.empty()) return;
    for (int r = L.bossRow; r < L.bossRow + L.bossH; r++) {
        if (r < 0 || r >= L.rows) continue;
        for (int j = 0; j < C; j++) {
            // The snapshot has unshifted columns. With bossApplied at -2, snapshot column 10 goes
            // back to grid column 8, and columns that land outside the grid are skipped.
            const int c = j + boss.bossApplied;
            if (c < 0 || c >= C) continue;
            const int si = (r - L.bossRow) * C + j;
            if (si >= static_cast<int>(boss.shellKind.size()) || boss.shellKind[si] == CellKind::Empty) continue;
            const int i = LevelData::Index(c, r);
            // An empty cell that still names a slab is the place of a dead core or generator. It
            // stays free because ReviveSlab finds its cells by that id.
            if (L.kind[i] != CellKind::Empty || L.slab[i] != 0) continue;
            L.kind[i] = boss.shellKind[si];
            L.hp[i] = boss.shellHp[si];
            hp0[i] = boss.shellHp[si];
            L.tint[i] = boss.shellTint[si];
            // A cell still cooling is already on the hot list.
            if (heat[i] <= 0) hot.push_back(i);
            heat[i] = 1;
            remaining++;
        }
    }
}

// Works because OnBossSlabKilled empties the cells but leaves their slab ids. Places filled by
// something else in the meantime are not taken back.
void Battle::ReviveSlab(Slab& s, float share) {
    const bool isCore = s.kind == CellKind::Core;
    const uint8_t tint = isCore ? LevelGen::Red : LevelGen::Blue;
    for (int r = std::max(L.bossRow, 0); r < std::min(L.bossRow + L.bossH, L.rows); r++) {
        for (int c = 0; c < C; c++) {
            const int i = LevelData::Index(c, r);
            if (L.slab[i] != s.id || L.kind[i] != CellKind::Empty) continue;
            L.kind[i] = s.kind;
            // Only a marker; the health that counts is the slab's own, set below.
            L.hp[i] = 1;
            hp0[i] = 1;
            L.tint[i] = tint;
            remaining++;
        }
    }
    s.hp = s.maxHp * share;
    s.alive = true;
    s.heat = 1;
    s.timer = 0;
    const Vec2 at = SlabCentre(s);
    Emit(FxType::Revive, at.x, at.y, isCore ? 6 : 9);
}

void Battle::DropGate(int x, int y, GateType g) {
    // Cells name their slab in 16 bits.
    if (L.slabs.size() > UINT16_MAX) {
        Log::Warning("[Battle] no room for another slab id; the boss drops no gate");
        return;
    }
    Slab& s = L.slabs.emplace_back();
    // The id must equal the slab's index, since Damage looks slabs up by it. A cell value of 0
    // means no slab.
    s.id = static_cast<int>(L.slabs.size()) - 1;
    s.kind = CellKind::Gate;
    s.gate = g;
    s.x = x;
    s.y = y;
    s.w = 13;
    s.h = 4;
    s.hp = s.maxHp = 26 * L.startHp;
    const uint8_t tint = LevelGen::GateTint(g);
    for (int r = y; r < y + s.h; r++) {
        for (int c = x; c < x + s.w; c++) {
            if (!L.InGrid(c, r)) continue;
            const int i = LevelData::Index(c, r);
            // A covered cell is counted out here and the gate cell in below, so only formerly
            // empty places raise `remaining`.
            if (L.kind[i] != CellKind::Empty) remaining--;
            L.kind[i] = CellKind::Gate;
            L.hp[i] = 1;
            hp0[i] = 1;
            L.tint[i] = tint;
            L.slab[i] = static_cast<uint16_t>(s.id);
            remaining++;
        }
    }
    if (y < lowRow) lowRow = std::max(y, 0);
}

// bossX moves smoothly while the grid moves in whole columns. With bossX at 2.3 and bossApplied at
// 1, one ShiftBoss call brings the grid to 2 and bossShift keeps the remaining 0.3.
void Battle::Patrol(float dt) {
    const float speed = L.def.speed * (1 + 0.06f * Ch()) * (lumo::Has(L.mut, Mutator::FastBoss) ? 1.4f : 1.0f);
    boss.bossX += speed * boss.bossDir * dt;
    while (std::fabs(boss.bossX - boss.bossApplied) >= 1) {
        const int dir = boss.bossX > boss.bossApplied ? 1 : -1;
        // At the span limit or an obstacle the boss turns round and drops the fraction it could
        // not travel.
        if (!ShiftBoss(dir)) {
            boss.bossDir = -dir;
            boss.bossX = static_cast<float>(boss.bossApplied);
            break;
        }
    }
    boss.bossShift = boss.bossX - boss.bossApplied;
}

// Each tick turns the gap by one cell and lays the whole ring anew, so armor shot away in between
// returns with full health.
void Battle::Rotor(float dt, float rate) {
    if (!boss.core || !boss.core->alive) return;
    boss.rotorT -= dt * rate;
    if (boss.rotorT > 0) return;
    boss.rotorT = RotorTick;
    boss.rotorPos = (boss.rotorPos + 1) % 28;
    for (int i = 0; i < 28; i++) {
        const int c = boss.core->x + Ring[i].x, r = boss.core->y + Ring[i].y;
        // The gap covers the 12 places from rotorPos on. At rotorPos 5 the cells 5 to 16 are
        // cleared and the others armored; the next tick closes 5 and opens 17.
        if ((28 + i - boss.rotorPos) % 28 > RotorGap - 1) {
            PutCell(c, r, CellKind::Armor, RotorArmorHp, LevelGen::Steel);
        } else {
            ClearCell(c, r);
        }
    }
}

void Battle::Mason(float dt, float rate) {
    boss.masonT -= dt * rate;
    if (boss.masonT > 0) return;
    boss.masonT = MasonTick;
    // The clamp keeps the eight columns d - 4 to d + 3 between 1 and 34.
    const int d = Clamp(RoundToInt(BossCentre().x), 5, 31);
    int n = L.bossRow - 1;
    while (n > 0 && Occupied(d, n)) n--;
    // n is -1 when the band starts at row 0. A refused row costs the whole tick, as the timer has
    // already restarted.
    if (n < 0 || GridY0() + n < 2.6f) return;
    for (int c = d - 4; c <= d + 3; c++) {
        if (!Occupied(c, n)) PutCell(c, n, CellKind::Data, 1.6f * L.startHp, LevelGen::Orange);
    }
    Emit(FxType::Warn, static_cast<float>(d), GridY0() + n, 3, 0.3f);
}

void Battle::Blink(float dt) {
    boss.blinkT += dt;
    if (boss.blinkT >= BlinkOutAt && !boss.bossBlink) {
        boss.bossBlink = true;
        const Vec2 at = BossCentre();
        Emit(FxType::Swap, at.x, at.y, 5);
    }
    if (!boss.bossBlink || boss.blinkT < BlinkBackAt) return;
    boss.blinkT = 0;
    boss.bossBlink = false;
    // The step count is drawn before the direction.
    const int k = 4 + rng.Next(6);
    int dir = rng.Next(2) == 1 ? -1 : 1;
    for (int i = 0; i < k; i++) {
        // A blocked step turns the direction and is tried once the other way; later steps keep the
        // new direction. If both sides are blocked, the boss stays put for that step.
        if (!ShiftBoss(dir)) {
            dir = -dir;
            ShiftBoss(dir);
        }
    }
    boss.bossShift = 0;
    boss.bossX = static_cast<float>(boss.bossApplied);
    const Vec2 at = BossCentre();
    Emit(FxType::Swap, at.x, at.y, 5);
    SpawnSpike();
    SpawnSpike();
    SpawnSpike();
}

}  // namespace lumo
