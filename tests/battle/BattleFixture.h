/*
 * Builds small battles for tests from a blank level. A test starts with EmptyLevel, fills cells
 * with PutData or AddSlab, then moves the level into MakeBattle, so the layout must be finished by
 * then.
 */
#pragma once
#include <algorithm>
#include <memory>

#include "battle/Battle.h"

namespace lumo::testing {

// An empty, boss-less level that does not scroll: tests place cells where they want them.
inline LevelData EmptyLevel(int rows = 40) {
    LevelData L;
    L.level = 1;
    L.Allocate(rows);
    L.speed = 0;
    L.startHp = 1;
    L.bossRow = rows;
    L.bossH = 0;
    // The dead entry takes index 0, so slabs added by AddSlab get ids from 1 upwards.
    L.slabs.emplace_back();
    L.slabs.front().alive = false;
    return L;
}

inline void PutData(LevelData& L, int c, int r, float hp, CellKind k = CellKind::Data) {
    const int i = LevelData::Index(c, r);
    L.kind[i] = k;
    L.hp[i] = hp;
}

inline Slab& AddSlab(LevelData& L, int x, int y, int w, int h, CellKind k, float hp, GateType g = GateType::Multi) {
    Slab s;
    s.id = static_cast<int>(L.slabs.size());
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.kind = k;
    s.gate = g;
    s.hp = s.maxHp = hp;
    L.slabs.push_back(s);
    for (int r = y; r < y + h; r++) {
        for (int c = x; c < x + w; c++) {
            const int i = LevelData::Index(c, r);
            L.kind[i] = k;
            // The slab holds the real hit points; its cells get 1 each and point back to it by id.
            L.hp[i] = 1;
            L.slab[i] = static_cast<uint16_t>(s.id);
        }
    }
    return L.slabs.back();
}

// Places row 0's bottom edge at world y `gridY0`.
inline std::unique_ptr<Battle> MakeBattle(LevelData L, float gridY0 = 10, Loadout lo = {}) {
    auto b = std::make_unique<Battle>(std::move(L), lo);
    // A larger scroll means a lower grid, hence the subtraction.
    b->scroll = b->ViewTop + 1 - gridY0;
    return b;
}

inline int CountFx(const Battle& b, FxType t) {
    return static_cast<int>(std::count_if(b.fx.begin(), b.fx.end(), [t](const Fx& f) { return f.type == t; }));
}

}  // namespace lumo::testing
