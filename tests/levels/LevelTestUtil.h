#pragma once
#include <cstdint>
#include <cstring>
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

// FNV-1a over the cell arrays, the slabs and the level's scalars: equal prints, equal levels.
inline uint64_t Fingerprint(const LevelData& ld) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
    };
    auto mixInt = [&](int64_t v) { mix(&v, sizeof v); };
    auto mixFloat = [&](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        mix(&bits, sizeof bits);
    };
    mixInt(ld.level);
    mixInt(ld.rows);
    mixInt(ld.totalCells);
    mixInt(ld.chapter);
    mixInt(ld.bossRow);
    mixInt(ld.bossH);
    mixInt(ld.bossSpan);
    mixFloat(ld.speed);
    mixFloat(ld.startHp);
    mixFloat(ld.meteor);
    mix(ld.title.data(), ld.title.size());
    mix(ld.kind.data(), ld.kind.size());
    for (float f : ld.hp) mixFloat(f);
    mix(ld.tint.data(), ld.tint.size());
    mix(ld.slab.data(), ld.slab.size() * sizeof(uint16_t));
    for (const Slab& s : ld.slabs) {
        for (int v : {s.id, s.x, s.y, s.w, s.h, static_cast<int>(s.kind), static_cast<int>(s.gate),
                      static_cast<int>(s.alive), static_cast<int>(s.key)})
            mixInt(v);
        mixFloat(s.hp);
        mixFloat(s.maxHp);
    }
    return h;
}

}  // namespace lumo::test
