#pragma once
#include <string>
#include <vector>

#include "levels/LevelData.h"

namespace lumo::test {

// One run of consecutive non-empty rows below the boss band.
struct Segment {
    char type;  // 'G' gate row, 'W' wall
    int y0, y1;  // first and last row
};

inline bool RowEmpty(const LevelData& ld, int r) {
    for (int c = 0; c < LevelData::Cols; c++)
        if (ld.KindAt(c, r) != CellKind::Empty) return false;
    return true;
}

// Reads the segments back from the grid. A run holding only generator cells is the generator
// that sits in the gap below its wall, so it is not a segment of its own.
inline std::vector<Segment> Segments(const LevelData& ld) {
    std::vector<Segment> out;
    int r = 0;
    while (r < ld.bossRow) {
        if (RowEmpty(ld, r)) {
            r++;
            continue;
        }
        const int y0 = r;
        while (r < ld.bossRow && !RowEmpty(ld, r)) r++;
        bool gate = false, onlyGenerator = true;
        for (int y = y0; y < r; y++)
            for (int c = 0; c < LevelData::Cols; c++) {
                const CellKind k = ld.KindAt(c, y);
                if (k == CellKind::Gate) gate = true;
                if (k != CellKind::Empty && k != CellKind::Generator) onlyGenerator = false;
            }
        if (onlyGenerator) continue;
        out.push_back({gate ? 'G' : 'W', y0, r - 1});
    }
    return out;
}

inline std::string SegmentString(const LevelData& ld) {
    std::string s;
    for (const Segment& seg : Segments(ld)) s += seg.type;
    return s;
}

inline int CountKind(const LevelData& ld, CellKind k, int y0 = 0, int y1 = -1) {
    if (y1 < 0) y1 = ld.rows - 1;
    int n = 0;
    for (int r = y0; r <= y1; r++)
        for (int c = 0; c < LevelData::Cols; c++)
            if (ld.KindAt(c, r) == k) n++;
    return n;
}

}  // namespace lumo::test
