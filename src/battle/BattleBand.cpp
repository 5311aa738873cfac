// Grid operations on the boss band: shifting, hull rebuild, revivals, dropped gates, rotor, mason, blink.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "battle/BattleRules.h"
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
    // The four runs add 8 + 7 + 7 + 6 = 28 cells. Each run starts past the corner that the
    // previous one ended on, so no cell appears twice and the array is filled exactly.
    std::array<Offset, 28> ring{};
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
constexpr int RotorGap = 12;
constexpr float MasonTick = 1.1f;
constexpr float BlinkOutAt = 3.2f;
constexpr float BlinkBackAt = 5;

}  // namespace

// Moves a block of cells one column sideways. Without force, an occupied cell in the leading
// column makes it return false before anything has changed; with force, the cells in that column
// are overwritten and lost.
bool BattleRules::ShiftRows(Battle& b, int r0, int r1, int c0, int c1, int dir, bool force) {
    r0 = std::max(r0, 0);
    r1 = std::min(r1, b.L.rows - 1);
    c0 = std::max(c0, 0);
    c1 = std::min(c1, Battle::C - 1);
    if (c0 > c1) return false;
    const int lead = dir > 0 ? c1 : c0;
    if (!force) {
        for (int r = r0; r <= r1; r++) {
            if (b.Occupied(lead, r)) return false;
        }
    }
    for (int r = r0; r <= r1; r++) {
        // Only the cell pushed out of the leading column leaves the count. The others merely
        // change place, so remaining must not change for them.
        if (b.Occupied(lead, r)) b.remaining--;
        if (dir > 0) {
            // Starts next to the leading edge, so a cell is copied onwards before its neighbour
            // overwrites it. The other order would smear one cell across the whole row.
            for (int c = c1 - 1; c >= c0; c--) Move(b, LevelData::Index(c, r), LevelData::Index(c + 1, r));
        } else {
            for (int c = c0 + 1; c <= c1; c++) Move(b, LevelData::Index(c, r), LevelData::Index(c - 1, r));
        }
        // Copying leaves the old content behind in the trailing column. It has to be emptied or
        // the cell would exist twice without being counted twice.
        const int trail = LevelData::Index(dir > 0 ? c0 : c1, r);
        b.L.kind[trail] = CellKind::Empty;
        b.L.slab[trail] = 0;
        b.heat[trail] = 0;
    }
    return true;
}

void BattleRules::Move(Battle& b, int from, int to) {
    b.L.kind[to] = b.L.kind[from];
    b.L.hp[to] = b.L.hp[from];
    b.L.tint[to] = b.L.tint[from];
    b.L.slab[to] = b.L.slab[from];
    b.hp0[to] = b.hp0[from];
    b.heat[to] = 0;
}

// Moves the boss by one whole column, at most bossSpan columns either way from its start. Both
// refusals come before any change, so on false the cells, bossApplied and the slabs still agree.
bool BattleRules::ShiftBoss(Battle& b, int dir) {
    if (std::abs(b.boss.bossApplied + dir) > b.L.bossSpan) return false;
    if (!ShiftRows(b, b.L.bossRow, b.L.bossRow + b.L.bossH - 1, 0, Battle::C - 1, dir, false)) return false;
    b.boss.bossApplied += dir;
    for (Slab& s : b.L.slabs) {
        // Core and generator slabs keep their own x, which Rotor reads to place its ring, so it
        // has to follow the cells.
        if (b.InBand(s.y) && (s.kind == CellKind::Core || s.kind == CellKind::Generator)) s.x += dir;
    }
    return true;
}

// Overwrites whatever stands in the cell, but counts it only if it was empty. Rotor can therefore
// put armor on the same cell tick after tick without inflating remaining.
void BattleRules::PutCell(Battle& b, int c, int r, CellKind k, float hp, uint8_t tint) {
    if (!b.L.InGrid(c, r)) return;
    const int i = LevelData::Index(c, r);
    if (b.L.kind[i] == CellKind::Empty) b.remaining++;
    b.L.kind[i] = k;
    b.L.hp[i] = hp;
    b.hp0[i] = hp;
    b.L.tint[i] = tint;
    b.L.slab[i] = 0;
    b.heat[i] = 0;
    if (r < b.lowRow) b.lowRow = r;
}

void BattleRules::ClearCell(Battle& b, int c, int r) {
    if (!b.Occupied(c, r)) return;
    const int i = LevelData::Index(c, r);
    b.L.kind[i] = CellKind::Empty;
    b.L.slab[i] = 0;
    b.remaining--;
}

// Refills holes in the hull from the snapshot that BossArrive took, with the hit points scaled at
// that time. NextPhase calls it, so a phase starts with a whole hull.
void BattleRules::RebuildShell(Battle& b) {
    if (!b.boss.bossHover || b.boss.shellKind.empty()) return;
    for (int r = b.L.bossRow; r < b.L.bossRow + b.L.bossH; r++) {
        if (r < 0 || r >= b.L.rows) continue;
        for (int j = 0; j < Battle::C; j++) {
            // The snapshot keeps its own columns while the boss wanders: with bossApplied at 2,
            // snapshot column 5 comes back at column 7.
            const int c = j + b.boss.bossApplied;
            if (c < 0 || c >= Battle::C) continue;
            const int si = (r - b.L.bossRow) * Battle::C + j;
            if (si >= static_cast<int>(b.boss.shellKind.size()) || b.boss.shellKind[si] == CellKind::Empty) continue;
            const int i = LevelData::Index(c, r);
            // An empty cell that still has a slab id belongs to a dead core or generator and is
            // left for ReviveSlab.
            if (b.L.kind[i] != CellKind::Empty || b.L.slab[i] != 0) continue;
            b.L.kind[i] = b.boss.shellKind[si];
            b.L.hp[i] = b.boss.shellHp[si];
            b.hp0[i] = b.boss.shellHp[si];
            b.L.tint[i] = b.boss.shellTint[si];
            // A cell still cooling is already on the hot list.
            if (b.heat[i] <= 0) b.hot.push_back(i);
            b.heat[i] = 1;
            b.remaining++;
        }
    }
}

// Works because OnBossSlabKilled empties the cells of a dead slab but leaves their slab id, so the
// same cells can be found again even after the boss has moved.
void BattleRules::ReviveSlab(Battle& b, Slab& s, float share) {
    const bool isCore = s.kind == CellKind::Core;
    const uint8_t tint = isCore ? LevelGen::Red : LevelGen::Blue;
    for (int r = std::max(b.L.bossRow, 0); r < std::min(b.L.bossRow + b.L.bossH, b.L.rows); r++) {
        for (int c = 0; c < Battle::C; c++) {
            const int i = LevelData::Index(c, r);
            if (b.L.slab[i] != s.id || b.L.kind[i] != CellKind::Empty) continue;
            b.L.kind[i] = s.kind;
            // The cell value is only a marker; Damage takes hits on cores and generators from the
            // slab's shared hp.
            b.L.hp[i] = 1;
            b.hp0[i] = 1;
            b.L.tint[i] = tint;
            b.remaining++;
        }
    }
    s.hp = s.maxHp * share;
    s.alive = true;
    s.heat = 1;
    s.timer = 0;
    const Vec2 at = b.SlabCentre(s);
    Emit(b, FxType::Revive, at.x, at.y, isCore ? 6 : 9);
}

void BattleRules::DropGate(Battle& b, int x, int y, GateType g) {
    // Cells name their slab in 16 bits.
    if (b.L.slabs.size() > UINT16_MAX) {
        Log::Warning("[Battle] no room for another slab id; the boss drops no gate");
        return;
    }
    Slab& s = b.L.slabs.emplace_back();
    // The id is the slab's index in the list, which is how Damage looks it up from a cell.
    s.id = static_cast<int>(b.L.slabs.size()) - 1;
    s.kind = CellKind::Gate;
    s.gate = g;
    s.x = x;
    s.y = y;
    s.w = 13;
    s.h = 4;
    s.hp = s.maxHp = 26 * b.L.startHp;
    const uint8_t tint = LevelGen::GateTint(g);
    for (int r = y; r < y + s.h; r++) {
        for (int c = x; c < x + s.w; c++) {
            if (!b.L.InGrid(c, r)) continue;
            const int i = LevelData::Index(c, r);
            // A gate may land on standing cells. Taking the old cell out of the count before
            // adding the new one keeps remaining exact.
            if (b.L.kind[i] != CellKind::Empty) b.remaining--;
            b.L.kind[i] = CellKind::Gate;
            b.L.hp[i] = 1;
            b.hp0[i] = 1;
            b.L.tint[i] = tint;
            b.L.slab[i] = static_cast<uint16_t>(s.id);
            b.remaining++;
        }
    }
    if (y < b.lowRow) b.lowRow = std::max(y, 0);
}

// bossX moves smoothly while the grid moves in whole columns. Once the two differ by 1 or more,
// ShiftBoss catches up; the rest, always less than one column, is left in bossShift.
void BattleRules::Patrol(Battle& b, float dt) {
    const float speed = b.L.def.speed * (1 + 0.06f * b.Ch()) * (lumo::Has(b.L.mut, Mutator::FastBoss) ? 1.4f : 1.0f);
    b.boss.bossX += speed * b.boss.bossDir * dt;
    while (std::fabs(b.boss.bossX - b.boss.bossApplied) >= 1) {
        const int dir = b.boss.bossX > b.boss.bossApplied ? 1 : -1;
        if (!ShiftBoss(b, dir)) {
            b.boss.bossDir = -dir;
            // When blocked, the boss turns round and drops the distance it could not travel, so
            // the next step starts from the column it really occupies.
            b.boss.bossX = static_cast<float>(b.boss.bossApplied);
            break;
        }
    }
    b.boss.bossShift = b.boss.bossX - b.boss.bossApplied;
}

void BattleRules::Rotor(Battle& b, float dt, float rate) {
    if (!b.boss.core || !b.boss.core->alive) return;
    b.boss.rotorT -= dt * rate;
    if (b.boss.rotorT > 0) return;
    b.boss.rotorT = RotorTick;
    b.boss.rotorPos = (b.boss.rotorPos + 1) % 28;
    for (int i = 0; i < 28; i++) {
        const int c = b.boss.core->x + Ring[i].x, r = b.boss.core->y + Ring[i].y;
        // Adding 28 keeps the left side of the modulo positive. With rotorPos 0, ring cells 0 to
        // 11 are the opening and 12 to 27 are armor; at rotorPos 1 cell 0 closes and cell 12
        // opens.
        if ((28 + i - b.boss.rotorPos) % 28 > RotorGap - 1) {
            PutCell(b, c, r, CellKind::Armor, RotorArmorHp, LevelGen::Steel);
        } else {
            ClearCell(b, c, r);
        }
    }
}

void BattleRules::Mason(Battle& b, float dt, float rate) {
    b.boss.masonT -= dt * rate;
    if (b.boss.masonT > 0) return;
    b.boss.masonT = MasonTick;
    // The clamp keeps the eight columns d - 4 to d + 3 between 1 and 34.
    const int d = Clamp(RoundToInt(b.BossCentre().x), 5, 31);
    int n = b.L.bossRow - 1;
    while (n > 0 && b.Occupied(d, n)) n--;
    // No room: the band sits on the grid's bottom row, or the free row found is already lower than
    // 2.6 in world height.
    if (n < 0 || b.GridY0() + n < 2.6f) return;
    for (int c = d - 4; c <= d + 3; c++) {
        if (!b.Occupied(c, n)) PutCell(b, c, n, CellKind::Data, 1.6f * b.L.startHp, LevelGen::Orange);
    }
    Emit(b, FxType::Warn, static_cast<float>(d), b.GridY0() + n, 3, 0.3f);
}

void BattleRules::Blink(Battle& b, float dt) {
    b.boss.blinkT += dt;
    if (b.boss.blinkT >= BlinkOutAt && !b.boss.bossBlink) {
        b.boss.bossBlink = true;
        const Vec2 at = b.BossCentre();
        Emit(b, FxType::Swap, at.x, at.y, 5);
    }
    if (!b.boss.bossBlink || b.boss.blinkT < BlinkBackAt) return;
    b.boss.blinkT = 0;
    b.boss.bossBlink = false;
    // The step count is drawn before the direction.
    const int k = 4 + b.rng.Next(6);
    // Four to nine steps are taken. When one is refused, the direction flips and the step is tried
    // the other way, so the boss bounces off the edge of its range.
    int dir = b.rng.Next(2) == 1 ? -1 : 1;
    for (int i = 0; i < k; i++) {
        if (!ShiftBoss(b, dir)) {
            dir = -dir;
            ShiftBoss(b, dir);
        }
    }
    b.boss.bossShift = 0;
    // Without this, Patrol would see the old bossX far from bossApplied and walk the boss straight
    // back to where it vanished.
    b.boss.bossX = static_cast<float>(b.boss.bossApplied);
    const Vec2 at = b.BossCentre();
    Emit(b, FxType::Swap, at.x, at.y, 5);
    SpawnSpike(b);
    SpawnSpike(b);
    SpawnSpike(b);
}

}  // namespace lumo
