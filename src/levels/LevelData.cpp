/*
 * Sizes the cell arrays for a grid, overwriting whatever they held with empty cells.
 */
#include "levels/LevelData.h"

namespace lumo {

void LevelData::Allocate(int rowCount) {
    rows = rowCount;
    const size_t n = static_cast<size_t>(rowCount) * Cols;
    kind.assign(n, CellKind::Empty);
    hp.assign(n, 0.0f);
    tint.assign(n, 0);
    slab.assign(n, 0);
}

}  // namespace lumo
