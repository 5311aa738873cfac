#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "levels/BossDef.h"
#include "levels/GateType.h"
#include "levels/GenSpec.h"
#include "levels/LevelData.h"
#include "levels/Mech.h"
#include "levels/Slab.h"
#include "levels/SlabList.h"

namespace lumo {

// Turns a campaign level number, or an endless wave's spec, into a complete LevelData. The same
// input always gives the same grid, cell for cell. Stateless: nothing to reset between tests.
namespace LevelGen {

inline constexpr int C = LevelData::Cols;

// Tint indices stored in LevelData::tint; Palette::Tints (shared/Palette.h) gives their colours.
inline constexpr uint8_t Cyan = 0, Green = 1, Yellow = 2, Orange = 3, Magenta = 4, Purple = 5, Red = 6,
                         Steel = 7, Gold = 8, Blue = 9, Teal = 10;

// Exclusive upper bounds of the hardness tiers, as a ratio of cell hp to the level's base hp.
inline constexpr std::array<float, 7> TierLimit = {3, 4.5f, 6.5f, 9, 13, 18, std::numeric_limits<float>::max()};
inline constexpr std::array<uint8_t, 7> TierTint = {Cyan, Green, Yellow, Orange, Magenta, Purple, Red};

inline constexpr int Circuit = 10;
extern const std::array<std::string, 20> ChapterNames;
inline constexpr std::array<Mech, 10> ChapterMech = {Mech::None,      Mech::None,   Mech::Regen, Mech::Reflect,
                                                     Mech::Generator, Mech::Turret, Mech::Fuse,  Mech::Meteor,
                                                     Mech::Phase,     Mech::None};

LevelData Generate(int level);
// Also adds the number of gate rows it builds to spec.segments.
LevelData Generate(GenSpec& spec);

float StartHp(int level);
float WallRamp(int level);
int Chapter(int level);
const std::string& ChapterOf(int level);
bool IsBoss(int level);
const std::string& BossName(int level);
const BossDef& DefFor(int level);
uint8_t TintFor(float hp, float startHp);
uint8_t GateTint(GateType g);

// The grid under construction during one generation; public so tests can reach its edges.
class Builder {
public:
    using KindRow = std::array<CellKind, C>;
    using HpRow = std::array<float, C>;
    using TintRow = std::array<uint8_t, C>;
    using SlabRow = std::array<uint16_t, C>;

    Builder();

    std::vector<KindRow> kind;
    std::vector<HpRow> hp;
    std::vector<TintRow> tint;
    std::vector<SlabRow> slab;
    SlabList slabs;  // entry 0 is the dead placeholder, so id 0 means "no slab"

    int Top() const { return static_cast<int>(kind.size()); }
    void Set(int x, int y, CellKind k, float h, uint8_t t, int slabId);
    CellKind Get(int x, int y) const;
    void Fill(int x, int y, int w, int h, CellKind k, float cellHp, uint8_t t);
    Slab& Group(int x, int y, int w, int h, CellKind k, GateType gate, float slabHp, uint8_t t);
    void Grow(int rows);
};

// v rounded to one decimal, halves to even, worked in double as the reference rounding does.
float Round1(float v);

}  // namespace LevelGen
}  // namespace lumo
