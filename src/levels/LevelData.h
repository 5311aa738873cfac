#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "levels/BossDef.h"
#include "levels/CellKind.h"
#include "levels/Mutator.h"
#include "levels/Slab.h"
#include "levels/SlabList.h"

namespace lumo {

// What a battle plays: a row-major grid of 36 columns, row 0 at the bottom. The battle changes
// the cell arrays and the slabs in place, so every run needs its own copy.
class LevelData {
public:
    static constexpr int Cols = 36;

    int level = 0;
    int rows = 0;
    int totalCells = 0;
    int chapter = 0;
    int wave = 0;
    std::string title;
    float speed = 0;
    float startHp = 0;
    float meteor = 0;
    bool boss = true;
    bool big = false;
    int bossRow = 0;
    int bossH = 0;
    int bossSpan = 0;
    BossDef def;
    Mutator mut = Mutator::None;

    std::vector<CellKind> kind;
    std::vector<float> hp;
    std::vector<uint8_t> tint;
    std::vector<uint16_t> slab;
    // Entry 0 is a placeholder that is never alive. References to slabs stay valid when the boss
    // adds new ones mid-fight.
    SlabList slabs;

    int CellCount() const { return rows * Cols; }
    bool InGrid(int c, int r) const { return c >= 0 && c < Cols && r >= 0 && r < rows; }
    static int Index(int c, int r) { return r * Cols + c; }
    CellKind KindAt(int c, int r) const { return InGrid(c, r) ? kind[Index(c, r)] : CellKind::Empty; }

    // Resizes the four cell arrays to rows x 36, zeroed.
    void Allocate(int rowCount);
};

}  // namespace lumo
