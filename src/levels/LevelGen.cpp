/*
 * Builds a level from the bottom row up as a grid of cells plus a list of slabs. Generate(int)
 * turns a campaign level into a GenSpec; Generate(GenSpec&) then alternates gate pairs and walls,
 * changes wall cells through ApplyMech, puts the boss on top and copies the Builder's rows into
 * LevelData's flat arrays. A cell that belongs to a slab stores its id, and 0 means none. The
 * random draws share one seeded sequence, so adding, dropping or moving a draw changes what is
 * generated after it.
 */
#include "levels/LevelGen.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "levels/BossDefs.h"
#include "shared/Log.h"
#include "shared/Random.h"

namespace lumo::LevelGen {

const std::array<std::string, 20> ChapterNames = {
    "LUMO SLUMS",     "SCRAP HARBOR",  "DATA FORTRESS", "CHROME BAZAAR",   "BLACK ICE VAULT",
    "SYNAPSE GRID",   "REACTOR ROW",   "ORBITAL LIFT",  "GHOST SECTOR",    "CORE NEXUS",
    "SKYLINE RUINS",  "ACID DOCKS",    "QUANTUM ARCHIVE", "MIRROR SPIRES", "CRYO CITADEL",
    "HIVE CORTEX",    "FUSION FOUNDRY", "STAR GANTRY",  "VOID MARKET",     "OMEGA CORE",
};

// ---- Builder ----

Builder::Builder() {
    // Occupies id 0, which cells use for "no slab", so the first real slab gets id 1.
    Slab placeholder;
    placeholder.alive = false;
    slabs.push_back(placeholder);
}

void Builder::Grow(int rows) {
    // The four layers grow together, so a row that exists in one exists in all of them.
    for (int n = 0; n < rows; n++) {
        kind.push_back(KindRow{});
        hp.push_back(HpRow{});
        tint.push_back(TintRow{});
        slab.push_back(SlabRow{});
    }
}

void Builder::Set(int x, int y, CellKind k, float h, uint8_t t, int slabId) {
    // Cells beside or below the grid are dropped, while a row above it extends the grid: with
    // Top() at 10, writing to y = 12 adds three rows.
    if (x < 0 || x >= C || y < 0) return;
    if (y >= Top()) Grow(y - Top() + 1);
    kind[y][x] = k;
    hp[y][x] = h;
    tint[y][x] = t;
    slab[y][x] = static_cast<uint16_t>(slabId);
}

CellKind Builder::Get(int x, int y) const {
    if (x < 0 || x >= C || y < 0 || y >= Top()) return CellKind::Empty;
    return kind[y][x];
}

void Builder::Fill(int x, int y, int w, int h, CellKind k, float cellHp, uint8_t t) {
    for (int r = y; r < y + h; r++)
        for (int col = x; col < x + w; col++) Set(col, r, k, cellHp, t, 0);
}

Slab& Builder::Group(int x, int y, int w, int h, CellKind k, GateType gate, float slabHp, uint8_t t) {
    // The hit points sit in the slab; its cells get a nominal 1 and point to it by id. Whatever
    // the rectangle covered before is overwritten.
    Slab& s = slabs.emplace_back();
    s.id = static_cast<int>(slabs.size()) - 1;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.kind = k;
    s.gate = gate;
    s.hp = s.maxHp = slabHp;
    s.alive = true;
    for (int r = y; r < y + h; r++)
        for (int col = x; col < x + w; col++) Set(col, r, k, 1, t, s.id);
    return s;
}

// ---- Level parameters ----

float Round1(float v) {
    double d = v;
    // Beyond 1e16 every double is already a whole number; scaling could only overflow.
    if (std::fabs(d) < 1e16) {
        d *= 10.0;
        // In the default rounding mode halves go to the even neighbour: 2.25 becomes 22.5, then
        // 22, then 2.2.
        d = std::nearbyint(d);
        d /= 10.0;
    }
    return static_cast<float>(d);
}

float StartHp(int level) {
    // Two ramps multiplied: m rises from 0.5 at level 1 to 1 at level 11, and the rest gains 0.07
    // per level up to 50 and 0.05 after. Level 1 gives 0.5 * 1 * 2.4 = 1.2, and level 60 gives
    // 4.93 * 2.4, about 11.8.
    const int v = std::clamp(level, 1, 100);
    const float m = std::min(1.0f, (v - 1) * 0.05f + 0.5f);
    const int a = std::min(v, 50);
    return m * ((std::max(0, v - 50) * 0.05f + ((a - 1) * 0.07f + 1)) * 2.4f);
}

// The share of the start hp that each further wall adds: 0.252 at level 1, and 0.63 from level 11
// on.
float WallRamp(int level) { return std::min(1.0f, (level - 1) * 0.06f + 0.4f) * 0.63f; }

// Five levels to a chapter, counted from 0: levels 1 to 5 give 0, level 6 gives 1 and level 100
// gives 19.
int Chapter(int level) { return std::min((std::max(level, 1) - 1) / 5, 19); }

const std::string& ChapterOf(int level) { return ChapterNames[Chapter(level)]; }

bool IsBoss(int level) { return level % 5 == 0; }

const BossDef& DefFor(int level) {
    const int c = Chapter(level);
    // Level 55 is in chapter 10 and takes BigMk2[0].
    if (level % 5 == 0) return c <= 9 ? BossDefs::Big[c] : BossDefs::BigMk2[c - 10];
    const int n = static_cast<int>(BossDefs::Mini.size());
    // Shifting by the chapter varies the order of the mini-bosses: level 7 has c = 1 and position
    // 1, so it takes entry 2, ROTOR.
    int i = (c + (level - 1) % 5) % n;
    if (i < 0) i += n;  // levels below 1 would otherwise index before the table
    return c <= 9 ? BossDefs::Mini[i] : BossDefs::MiniElite()[i];
}

const std::string& BossName(int level) { return DefFor(level).name; }

uint8_t TintFor(float hp, float startHp) {
    // hp is judged relative to the level's start hp, and the first limit above the ratio decides
    // the tint, so the limits must rise. The base is at least 1, which keeps the division defined
    // for a start hp of zero.
    const float base = std::max(1.0f, startHp / 2.4f);
    const float ratio = hp / base;
    for (size_t i = 0; i < TierLimit.size(); i++)
        if (ratio < TierLimit[i]) return TierTint[i];
    return TierTint.back();  // infinite or NaN hp: the hardest tier
}

uint8_t GateTint(GateType g) {
    switch (g) {
        case GateType::Multi: return Yellow;
        case GateType::Rapid: return Green;
        case GateType::Lightning: return Cyan;
        case GateType::Laser: return Purple;
        case GateType::Missile: return Orange;
        case GateType::Pierce: return Magenta;
        case GateType::Shrapnel: return Steel;
        case GateType::Wingman: return Gold;
        case GateType::Plasma: return Teal;
        // Shield has no case of its own and is blue through this branch.
        default: return Blue;
    }
}

// ---- Generation ----

namespace {

// Mechanics that add no cells to a wall.
bool Cellless(Mech m) { return m == Mech::None || m == Mech::Meteor; }

// One generation's state: the GenSpec's numbers, the random sequence and the grid.
struct Gen {
    // L, c and S hold the spec's level, chapter and start hp. The constructor only seeds rng, so
    // Generate must fill in the rest before it builds anything.
    int L = 0;
    int c = 0;
    float S = 0;
    bool big = false;
    bool bombs = true;
    Random rng;
    Builder b;
    std::vector<Mech> mechPool;

    explicit Gen(int seed) : rng(seed) {}

    // The pool must not be empty; Generate checks that before each call.
    int PoolMech() { return static_cast<int>(mechPool[rng.Next(static_cast<int>(mechPool.size()))]); }

    // A mechanic turns an existing cell into another kind; its generator link, if any, stays.
    void Recast(int x, int y, CellKind k, float h, uint8_t t) {
        // Writes without a bounds check. Callers first test the cell with Get, which reports
        // anything outside the grid as Empty.
        b.kind[y][x] = k;
        b.hp[y][x] = h;
        b.tint[y][x] = t;
    }

    void Sprinkle(int y, int H, CellKind k, float chance, uint8_t t, float h) {
        for (int r = y; r < y + H; r++)
            for (int x = 0; x < C; x++) {
                // Only plain cells use up a random draw, so the number of draws depends on the
                // pattern already laid.
                if (b.Get(x, r) != CellKind::Data) continue;
                if (rng.NextDouble() < chance) b.Set(x, r, k, h, t, 0);
            }
    }

    // Builds wall pattern p at rows y.. and returns its height.
    int BuildPattern(int p, int y, int s, float h, uint8_t e) {
        switch (p) {
            case 1:  // checker
                for (int r = 0; r < 3; r++)
                    for (int blk = 0; blk < 9; blk++)
                        if ((r + blk) % 2 == 0) b.Fill(4 * blk, y + 4 * r, 4, 4, CellKind::Data, h, e);
                return 12;
            case 2: {  // pillars
                // Ten to fourteen rows high. The pillars start at columns 1, 7, 13 and so on, each
                // four wide with two free columns between; every other one is blue, whatever its
                // hp.
                const int H = rng.Next(5) + 10;
                for (int n = 0; n < 6; n++) b.Fill(6 * n + 1, y, 4, H, CellKind::Data, h, n % 2 == 0 ? e : Blue);
                return H;
            }
            case 3:  // wedge
                for (int r = 0; r < 13; r++) {
                    // Widens the row on both sides: t is 0 at the bottom (columns 15 to 20), 7 in
                    // row 6 (8 to 27) and 15 at the top (0 to 35).
                    const int t = (15 * r) / 12;
                    for (int x = 15 - t; x <= 20 + t; x++) b.Set(x, y + r, CellKind::Data, h, e, 0);
                }
                if (bombs) b.Fill(16, y + 6, 4, 4, CellKind::Bomb, 1, Red);
                return 13;
            case 4:  // armoured
                b.Fill(0, y, C, 10, CellKind::Data, h, e);
                for (int n = 0; n < 4; n++) {
                    const int a = rng.Next(0, 29);
                    // Drawn before the check below, so a skipped plate uses as many draws as a
                    // placed one.
                    const int row = rng.Next(0, 8);
                    // Early walls keep the middle free of armour so the first shots land.
                    if (a >= 9 && a <= 20 && s < 4) continue;
                    b.Fill(a, y + row, 7, 2, CellKind::Armor, h * 4, Steel);
                }
                return 10;
            case 5:  // vault
                b.Fill(0, y + 2, C, 4, CellKind::Data, h, e);
                // The two credit blocks are laid over the four-row band and stick out two rows
                // above and below it.
                b.Fill(2, y, 7, 8, CellKind::Credit, h + 1, Gold);
                b.Fill(27, y, 7, 8, CellKind::Credit, h + 1, Gold);
                return 8;
            case 6:  // diamonds
                // Centres at columns 6, 18 and 30. Limiting dc to 5 makes each diamond 11 wide and
                // keeps a free column between neighbours.
                for (int n = 0; n < 3; n++) {
                    for (int dr = -6; dr <= 6; dr++)
                        for (int dc = -5; dc <= 5; dc++)
                            if (std::abs(dr) + std::abs(dc) <= 6)
                                b.Set(12 * n + 6 + dc, y + 6 + dr, CellKind::Data, h, e, 0);
                    if (bombs) b.Fill(12 * n + 5, y + 5, 2, 2, CellKind::Bomb, 1, Red);
                    else b.Fill(12 * n + 5, y + 5, 2, 2, CellKind::Data, h, e);
                }
                return 13;
            case 7: {  // bands
                const float hard = h * 1.6f;
                const uint8_t hardTint = TintFor(hard, S);
                for (int r = 0; r < 12; r++) {
                    // Rows 3 to 5 and 9 to 11 are the harder bands, and their tint is worked out
                    // from the raised hp.
                    if ((r / 3) % 2 == 1) b.Fill(0, y + r, C, 1, CellKind::Data, hard, hardTint);
                    else b.Fill(0, y + r, C, 1, CellKind::Data, h, e);
                }
                Sprinkle(y, 12, CellKind::Credit, 0.02f, Gold, h);
                return 12;
            }
            default: {  // solid
                // Later walls are thicker: 9 to 12 rows at s = 0, and 15 to 18 from s = 6 on.
                // Patterns 0 and 7 both land here, which makes solid walls twice as likely in an
                // even draw.
                const int H = rng.Next(4) + std::min(s, 6) + 9;
                b.Fill(0, y, C, H, CellKind::Data, h, e);
                if (bombs) Sprinkle(y, H, CellKind::Bomb, std::min(L, 6) * 0.004f + 0.018f, Red, 1);
                return H;
            }
        }
    }

    // Changes cells of the wall in rows y to y + H - 1. Generator also adds a slab below it, so
    // the wall must already stand.
    void ApplyMech(Mech m, int y, int H, float hp, int s) {
        switch (m) {
            case Mech::Regen:
                for (int r = 0; r < H; r++) {
                    // Picks pairs of rows with four rows between them: rows 2 and 3, 8 and 9, and
                    // so on.
                    if ((r / 2) % 3 != 1) continue;
                    for (int x = 0; x < C; x++)
                        if (b.Get(x, y + r) == CellKind::Data) Recast(x, y + r, CellKind::Regen, b.hp[y + r][x], Green);
                }
                break;
            case Mech::Reflect:
                for (int n = 0; n < 3; n++) {
                    const int a = rng.Next(0, 30);
                    // Leaves room for the second row of the plate; max keeps the range from
                    // becoming empty in a very low wall.
                    const int r0 = rng.Next(0, std::max(1, H - 2));
                    // The first walls stay free of reflecting plates that start near the middle.
                    if (a >= 10 && a <= 20 && s <= 2) continue;
                    for (int r = y + r0; r <= y + r0 + 1; r++)
                        for (int x = a; x <= a + 5; x++)
                            if (b.Get(x, r) != CellKind::Empty) Recast(x, r, CellKind::Reflect, hp * 2, Steel);
                }
                break;
            case Mech::Generator: {
                const int side = rng.Next(2);
                const int a = side != 0 ? rng.Next(22, 31) : rng.Next(3, 12);
                // The block takes rows y - 3 and y - 2, leaving row y - 1 free, so it needs three
                // rows below the wall.
                if (y < 3) break;
                // Sits in the gap below its wall and shields every plain cell of it.
                const Slab& g = b.Group(a, y - 3, 3, 2, CellKind::Generator, GateType::Multi, hp * 7, Blue);
                // Links the plain cells to the generator by id. Armour, bombs and credits keep id
                // 0.
                for (int r = y; r < y + H; r++)
                    for (int x = 0; x < C; x++)
                        if (b.Get(x, r) == CellKind::Data) b.slab[r][x] = static_cast<uint16_t>(g.id);
                break;
            }
            case Mech::Turret:
                for (int passes = 0;; passes++) {
                    // The limit is drawn again on each pass, so the loop runs three to five times,
                    // most often four. Drawing it once before the loop would change both the odds
                    // and the random sequence.
                    const int n = rng.Next(3) + 3;
                    if (passes >= n) break;
                    const int a = rng.Next(1, 35);
                    // Keeps turrets in the lower half of the wall.
                    const int r0 = rng.Next(0, std::max(1, H / 2));
                    if (b.Get(a, y + r0) == CellKind::Data) Recast(a, y + r0, CellKind::Turret, hp * 2.5f, Red);
                }
                break;
            case Mech::Fuse:
                for (int passes = 0;; passes++) {
                    // Also redrawn on each pass: two or three attempts, with equal odds. Each
                    // turns the filled cells of a 2 by 2 block into fuses.
                    const int n = rng.Next(2) + 2;
                    if (passes >= n) break;
                    const int a = rng.Next(1, 33);
                    const int r0 = rng.Next(1, std::max(2, H - 2));
                    for (int r = y + r0; r <= y + r0 + 1; r++)
                        for (int x = a; x <= a + 1; x++)
                            if (b.Get(x, r) != CellKind::Empty) Recast(x, r, CellKind::Fuse, 1, Orange);
                }
                break;
            case Mech::Phase:
                // A chessboard of 4 by 4 blocks. The cells keep the hp they had.
                for (int r = 0; r < H; r++)
                    for (int x = 0; x < C; x++)
                        if (((r / 4) + (x / 4)) % 2 == 0 && b.Get(x, y + r) == CellKind::Data)
                            Recast(x, y + r, CellKind::Phase, b.hp[y + r][x], Purple);
                break;
            default:  // None, Meteor: meteors are a level setting, not cells
                break;
        }
    }

    void PlaceEgg(int y, int H, float hp) {
        // Tries random spots in the middle half of the wall, rows 3 to 8 when H is 12, until one
        // is a plain cell. After 60 misses the wall stays without an egg.
        for (int tries = 0; tries < 60; tries++) {
            const int a = rng.Next(30);
            const int r = y + H / 4 + rng.Next(std::max(1, H / 2));
            if (b.Get(a + 3, r) == CellKind::Data) {
                Recast(a + 3, r, CellKind::Egg, Round1(hp * 1.5f), Gold);
                return;
            }
        }
    }

    // Writes the boss with its lowest row at y; returns the row above it.
    int BuildBoss(const BossDef& def, int y, bool bigBoss) {
        const std::vector<std::string> rows = def.Rows();
        const int W = static_cast<int>(rows[0].size());
        // Centres the shape: one 26 columns wide starts at column 5.
        const int x0 = (C - W) / 2;
        const float R = Round1((bigBoss ? 3.0f : 2.5f) * S);

        std::set<char> cores;
        for (const std::string& row : rows)
            for (char ch : row)
                if (ch == 'C' || ch == 'l' || ch == 'r') cores.insert(ch);
        // Counts different core letters, not cells, because each letter becomes one slab. MIRROR
        // TWIN has l and r, so with S = 10 each core gets 850 * 10 * 0.7 / 2 = 2975.
        const int n = std::max(1, static_cast<int>(cores.size()));
        const float coreHp = (bigBoss ? BossDef::BigCoreHp : BossDef::MiniCoreHp) * S * def.hp / static_cast<float>(n);

        // 0 marks a letter without a slab so far, which works because id 0 is the placeholder.
        // Shape letters must be plain ASCII to stay inside the table.
        std::array<int, 128> slabOf{};  // template letter -> slab id
        const int count = static_cast<int>(rows.size());
        for (int k = 0; k < count; k++) {
            // Shapes are written top row first but the grid counts from the bottom, so the last
            // row is read first.
            const std::string& row = rows[count - 1 - k];
            const int r = y + k;
            for (int x = 0; x < W; x++) {
                const char ch = x < static_cast<int>(row.size()) ? row[x] : '.';
                const int col = x0 + x;
                switch (ch) {
                    case 'C': case 'l': case 'r': case 'g': case 'h': case 'i': {
                        const bool core = ch == 'C' || ch == 'l' || ch == 'r';
                        const CellKind k2 = core ? CellKind::Core : CellKind::Generator;
                        int& id = slabOf[static_cast<unsigned char>(ch)];
                        // The first cell of a letter creates its slab; later ones stretch the
                        // rectangle until it spans all cells with that letter, even separate ones.
                        if (id == 0) {
                            Slab& s = b.slabs.emplace_back();
                            s.id = id = static_cast<int>(b.slabs.size()) - 1;
                            s.kind = k2;
                            s.hp = s.maxHp = core ? coreHp : S * 9;
                            s.key = static_cast<char16_t>(ch);
                            s.alive = true;
                            s.x = col;
                            s.y = r;
                            s.w = s.h = 1;
                        } else {
                            Slab& s = b.slabs[id];
                            // The far edges are computed before x and y move, since w and h count
                            // from the old corner. A slab at x = 5 with w = 1 that meets column 8
                            // gets x1 = 9 and w = 4.
                            const int x1 = std::max(s.x + s.w, col + 1), y1 = std::max(s.y + s.h, r + 1);
                            s.x = std::min(s.x, col);
                            s.y = std::min(s.y, r);
                            s.w = x1 - s.x;
                            s.h = y1 - s.y;
                        }
                        b.Set(col, r, k2, 1, core ? Red : Blue, id);
                        break;
                    }
                    case 'A': b.Set(col, r, CellKind::Armor, R * 4, Steel, 0); break;
                    case 'B': b.Set(col, r, CellKind::Bomb, 1, Red, 0); break;
                    case '#': b.Set(col, r, CellKind::Shell, R, Purple, 0); break;
                    default: break;
                }
            }
        }
        // Empty cells are not written and so add no rows. ROTOR has three blank rows at the top,
        // which must still count towards the grid's height.
        if (b.Top() < y + count) b.Grow(y + count - b.Top());
        return y + count;
    }
};

std::array<GateType, 3> FirstGateDraw(int L) {
    // Missile joins the pool at level 2, so level 1 has Rapid in its place.
    return {GateType::Lightning, GateType::Laser, L > 1 ? GateType::Missile : GateType::Rapid};
}

}  // namespace

LevelData Generate(int level) {
    if (level < 1 || level > 100) {
        Log::Warning("[LevelGen] campaign level " + std::to_string(level) + " out of 1..100, clamped");
        level = std::clamp(level, 1, 100);
    }
    const int c = Chapter(level);
    GenSpec spec;
    // The seed depends on the level alone, so a campaign level comes out the same each time.
    spec.seed = level * 7919 + 13;
    spec.level = level;
    spec.chapter = c;
    spec.big = level % 5 == 0;
    spec.wave = 0;
    spec.mut = Mutator::None;
    // Here segments means walls. Level 13 is in chapter 2 at position 2: 0 + 1 + 5 gives 6.
    spec.segments = spec.big ? 3 : std::min(c / 3 + ((level - 1) % 5) / 2 + 5, 8);
    spec.startHp = StartHp(level);
    spec.speed = std::min(((level - 1) % 5) * 0.03f + (c * 0.1f + 2.3f), 3.4f);
    spec.def = DefFor(level);
    return Generate(spec);
}

LevelData Generate(GenSpec& spec) {
    Gen g(spec.seed);
    g.L = spec.level;
    g.c = spec.chapter;
    if (g.c < 0 || g.c > 19) {
        Log::Warning("[LevelGen] chapter " + std::to_string(g.c) + " out of 0..19, clamped");
        g.c = std::clamp(g.c, 0, 19);
    }
    g.S = spec.startHp;
    g.big = spec.big;
    const int L = g.L, c = g.c;
    const float S = g.S;
    const BossDef* def = &spec.def;
    // BuildBoss and the span below read the first row, so a boss without a shape has to be
    // replaced.
    if (def->half.empty() || def->half[0].empty()) {
        Log::Warning("[LevelGen] boss \"" + def->name + "\" has no shape; using " + BossDefs::Mini[0].name);
        def = &BossDefs::Mini[0];
    }

    // The pool starts with four different types, so the search for a second gate that differs from
    // the first can end.
    std::vector<GateType> pool = {GateType::Multi, GateType::Rapid, GateType::Lightning, GateType::Laser};
    if (L >= 2) pool.insert(pool.end(), {GateType::Missile, GateType::Shield});
    if (L >= 3) pool.push_back(GateType::Pierce);
    if (L >= 4) pool.push_back(GateType::Shrapnel);
    if (L >= 7) pool.push_back(GateType::Wingman);
    if (L >= 11) pool.push_back(GateType::Plasma);
    const int poolSize = static_cast<int>(pool.size());

    bool hasIntro = true;
    GateType intro = GateType::Multi;
    // These are the levels at which the type enters the pool; the first gate pair then offers it
    // for certain.
    if (L == 4) intro = GateType::Shrapnel;
    else if (L == 7) intro = GateType::Wingman;
    else if (L == 11) intro = GateType::Plasma;
    else hasIntro = false;

    const bool gentle = L <= 2;
    g.bombs = !(gentle && c == 0);

    // Later chapters draw on the mechanics of all earlier ones. From chapter 10 on the pool no
    // longer grows, while own starts again from the first entry.
    for (int m = 0; m <= std::min(c, 9); m++)
        if (!Cellless(ChapterMech[m])) g.mechPool.push_back(ChapterMech[m]);
    const Mech own = ChapterMech[c % 10];
    // The first campaign level of each chapter. Endless waves start at 1 and so do not count.
    const bool opener = spec.wave == 0 && (L - 1) % 5 == 0;

    Random& rng = g.rng;
    Builder& b = g.b;
    // k counts walls, i gate pairs, j walls since the last pair and s segments, while y is the
    // next free row. j starts at 1 so that the level opens with gates.
    int k = 0, i = 0, j = 1, y = 0, s = 0;
    while (s < spec.segments) {
        // With S = 10, the third wall (k = 2) of a big-boss level has 7 * 1.4 = 9.8 hp.
        const float h = spec.big ? Round1((S * 0.7f) * (k * 0.2f + 1)) : Round1(S * (WallRamp(L) * k + 1));
        const uint8_t e = TintFor(h, S);
        // One wall follows each gate pair at first; from the fourth segment on there are two,
        // except before a big boss.
        const int limit = (s < 3 || spec.big) ? 1 : 2;
        if (j >= limit) {
            GateType f, gg;
            if (L == 1 && i <= 2) {
                static constexpr GateType tutorial[3][2] = {{GateType::Multi, GateType::Rapid},
                                                            {GateType::Lightning, GateType::Multi},
                                                            {GateType::Laser, GateType::Rapid}};
                f = tutorial[i][0];
                gg = tutorial[i][1];
            } else if (i > 0) {
                f = pool[rng.Next(poolSize)];
                do gg = pool[rng.Next(poolSize)];
                while (gg == f);
            } else {
                f = GateType::Multi;
                gg = hasIntro ? intro : FirstGateDraw(L)[rng.Next(3)];
            }
            // With S = 10 the pairs have 80, 140, 200 hp and so on.
            const float gateHp = S * static_cast<float>(i * 12 + 16) * 0.5f;
            // The gates cover columns 0 to 16 and 19 to 35 and leave two columns open between
            // them.
            b.Group(0, y, 17, 5, CellKind::Gate, f, gateHp, GateTint(f));
            b.Group(19, y, 17, 5, CellKind::Gate, gg, gateHp, GateTint(gg));
            y += 12;
            // Gates must not use up the requested number of walls, so the end moves along with s.
            // The cap below stops a spec that asks for very many. The caller's spec keeps the
            // raised value.
            spec.segments += 1;
            if (spec.segments >= 25) break;
            i += 1;
            j = 0;
        } else {
            int p;
            if (L == 1) {
                static constexpr int tutorial[8] = {0, 0, 5, 1, 0, 3, 0, 0};
                p = tutorial[std::min(s, 7)];
            } else {
                p = rng.Next(8);
                // Chapter 0 gets a solid wall where the draw says armoured. The rules that follow
                // can still replace p, and the choice for big bosses overrides them all.
                if (p == 4 && c == 0) p = 0;
            }
            if (c == 1 && rng.Next(3) == 0) p = 4;
            if (Has(spec.mut, Mutator::Armored) && rng.Next(2) == 0) p = 4;
            if (spec.big) {
                static constexpr int bigPatterns[5] = {1, 2, 5, 6, 3};
                p = bigPatterns[rng.Next(5)];
            }
            const int H = g.BuildPattern(p, y, s, h, e);

            Mech m = Mech::None;
            if (g.mechPool.empty()) {
                m = Mech::None;
            } else if (opener) {
                // A chapter's first level shows its own mechanic on each wall, or one from the
                // pool when that mechanic adds no cells.
                m = !Cellless(own) ? own : static_cast<Mech>(g.PoolMech());
            } else if (rng.Next(100) >= 70) {
                m = Mech::None;
            } else if (Cellless(own)) {
                m = static_cast<Mech>(g.PoolMech());
            } else if (rng.Next(2) != 0) {
                m = static_cast<Mech>(g.PoolMech());
            } else {
                m = own;
            }
            // Applied after the draws above, so the mutator does not shift the random sequence.
            if (Has(spec.mut, Mutator::PhasedWalls)) m = Mech::Phase;
            g.ApplyMech(m, y, H, h, s);

            // From chapter 10 on, a wall with a mechanic has a 40 in 100 chance of a second. A
            // repeat or a Generator is dropped, not drawn again.
            if (c >= 10 && m != Mech::None && !g.mechPool.empty() && rng.Next(100) <= 39) {
                const Mech m2 = static_cast<Mech>(g.PoolMech());
                if (m2 != m && m2 != Mech::Generator) g.ApplyMech(m2, y, H, h, s);
            }

            // The first two walls of levels 1 to 3 each try to place an egg.
            const int chance = (L <= 3 && k < 2) ? 100 : 35;
            if (rng.Next(100) < chance) g.PlaceEgg(y, H, h);

            y += H + 8;
            j += 1;
            k += 1;
        }
        s += 1;
    }

    // y already includes the eight-row gap after the last wall, so fourteen free rows lie below
    // the boss.
    const int bossRow = y + 6;
    const int top = g.BuildBoss(*def, bossRow, spec.big);

    LevelData ld;
    ld.level = L;
    // Read after BuildBoss, which still adds rows.
    ld.rows = b.Top();
    ld.chapter = c;
    ld.big = spec.big;
    ld.wave = spec.wave;
    ld.mut = spec.mut;
    ld.title = def->name;
    ld.def = *def;
    ld.bossRow = bossRow;
    ld.bossH = top - bossRow;
    // A boss wider than the grid has no room to patrol, not a negative one.
    ld.bossSpan = std::max(0, (C - 2 * static_cast<int>(def->half[0].size())) / 2);
    ld.speed = Has(spec.mut, Mutator::Rush) ? spec.speed * 1.25f : spec.speed;
    ld.startHp = S;
    // A chapter whose own mechanic is Meteor gets 5.5, or 4.5 from chapter 10 on. The others get 9
    // from chapter 8 on and 0 before that.
    ld.meteor = own == Mech::Meteor ? (c > 9 ? 4.5f : 5.5f) : (c > 7 ? 9.0f : 0.0f);
    ld.Allocate(ld.rows);
    int total = 0;
    for (int r = 0; r < ld.rows; r++)
        for (int x = 0; x < C; x++) {
            const int idx = r * C + x;
            ld.kind[idx] = b.kind[r][x];
            ld.hp[idx] = b.hp[r][x];
            ld.tint[idx] = b.tint[r][x];
            ld.slab[idx] = b.slab[r][x];
            // Gate cells stay out of the total, while boss and generator cells count.
            if (b.kind[r][x] != CellKind::Empty && b.kind[r][x] != CellKind::Gate) total++;
        }
    ld.totalCells = total;
    ld.slabs = std::move(b.slabs);
    return ld;
}

}  // namespace lumo::LevelGen
