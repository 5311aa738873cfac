#pragma once
#include <algorithm>
#include <initializer_list>
#include <memory>

#include "battle/BattleFixture.h"
#include "battle/BattleRules.h"

namespace lumo::testing {

// A hand-made mini-boss: band rows 30..37 of a 40-row level, 14 columns wide (11..24) like the
// real ones, hull rows at the band's bottom and top, no core yet (add them with AddSlab).
inline constexpr int BandRow = 30;
inline constexpr int BandH = 8;

inline LevelData BossLevel(std::initializer_list<Mod> phases, bool big = false) {
    LevelData L = EmptyLevel(40);
    L.bossRow = BandRow;
    L.bossH = BandH;
    L.big = big;
    L.bossSpan = big ? 5 : 11;
    L.def.name = "TEST";
    L.def.phases = phases;
    L.def.speed = 3;
    for (int c = 11; c <= 24; c++) {
        PutData(L, c, BandRow, 2, CellKind::Shell);
        PutData(L, c, BandRow + BandH - 1, 2, CellKind::Shell);
    }
    return L;
}

// Builds the battle with the band's bottom at the hover height and runs the arrival.
inline std::unique_ptr<Battle> Arrived(LevelData L) {
    const float hover = L.big ? 35.0f : 39.0f;
    auto b = MakeBattle(std::move(L), hover - BandRow);
    b->boss.bossHover = true;
    BattleRules::BossArrive(*b);
    b->fx.clear();
    return b;
}

inline Slab& Core(Battle& b, int k = 0) { return *b.boss.cores[k]; }

// Destroys a core or generator by damaging one of its cells (stun and freeze do not matter).
inline void Destroy(Battle& b, const Slab& s) { BattleRules::Damage(b, s.x, s.y, 1e9f); }

// Cells that are not empty: what `remaining` must equal.
inline int Occupied(const Battle& b) {
    return static_cast<int>(std::count_if(b.L.kind.begin(), b.L.kind.end(), [](CellKind k) { return k != CellKind::Empty; }));
}

}  // namespace lumo::testing
