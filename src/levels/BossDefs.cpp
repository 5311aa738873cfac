/*
 * Builds the boss tables at program start and derives the harder versions from them. Def fills one
 * definition, and Final strengthens the last phase of the big bosses before anything is copied
 * from them. Stronger then copies a finished definition, raises its speed, scales its hp and
 * hardens each phase. BigMk2 reads Big and MiniElite reads Mini, so the base tables must be
 * complete first.
 */
#include "levels/BossDefs.h"

#include <string>
#include <utility>
#include <vector>

namespace lumo::BossDefs {

namespace {

// Short names for the phase flags, which the table below combines with |.
constexpr Mod Spikes = Mod::Spikes, Side = Mod::Side, Top = Mod::Top, Drones = Mod::Drones,
              Pincer = Mod::Pincer, Charge = Mod::Charge, Slam = Mod::Slam, Mason = Mod::Mason,
              Rotor = Mod::Rotor, Guard = Mod::Guard, Twin = Mod::Twin, Regrow = Mod::Regrow,
              Blink = Mod::Blink, Enrage = Mod::Enrage, Mines = Mod::Mines, Cluster = Mod::Cluster,
              Wave = Mod::Wave;

// The order is speed, then hp: both are floats, so swapping them compiles without complaint.
BossDef Def(std::string name, float speed, float hp, std::vector<int> volleys, std::vector<Mod> phases,
            std::vector<std::string> half) {
    BossDef d;
    d.name = std::move(name);
    d.speed = speed;
    d.hp = hp;
    d.volleys = std::move(volleys);
    d.phases = std::move(phases);
    d.half = std::move(half);
    return d;
}

// The stronger variants: every phase gains Side if it already fires spikes, else Spikes.
Mod Harden(Mod p) { return Has(p, Spikes) ? (p | Side) : (p | Spikes); }

BossDef Stronger(const BossDef& src, std::string name, float hpMul) {
    BossDef d = src;
    d.name = std::move(name);
    d.speed = src.speed * 1.15f;
    d.hp = src.hp * hpMul;
    for (Mod& p : d.phases) p = Harden(p);
    return d;
}

// Letters in the shapes, as LevelGen's BuildBoss reads them: # is shell, A armour, B a bomb, C and
// L are cores, g and i generators, and a dot is empty. Cells with the same letter share one slab,
// wherever they stand in the full shape. L and g differ on the mirrored side, so they make two
// slabs, while C and i make one across both halves.
std::array<BossDef, 10> MakeBig() {
    std::array<BossDef, 10> big = {
        Def("ICE GUARDIAN", 2.2f, 0.85f, {0, 1}, {P | Spikes, P | Spikes | Side},
            {"....#########", "..###########", ".############", "#############", "####....#####",
             "###......####", "###..BB..####", "###......###C", "####....####C", "###########CC",
             ".##########CC", "..#########CC", "...###..###..", "....##..##...", "....##..##..."}),
        Def("CRUSHER", 2.6f, 1, {4, 1}, {P | Spikes | Pincer, P | Slam | Mines},
            {"AAAA#########", "AAAA#########", "AA###########", "AA####...####", "AA###..B..###",
             "AA####...###C", ".#########CCC", ".#########CCC", "..########CCC", "..AAA####....",
             "..AAA###.....", "..AAA........"}),
        Def("HYDRA", 3, 0.7f, {2, 3}, {P | Spikes | Regrow, P | Top | Regrow | Cluster},
            {"..#####....##", ".##LLL##...##", ".##LLL##..###", "..#####...#CC", "...###....#CC",
             "...###...####", "...####..####", "....#########", ".....########", "......#######",
             ".......######"}),
        Def("MIRROR TWIN", 3.4f, 0.7f, {0, 2, 4}, {P | Spikes | Twin, P | Charge | Twin | Wave},
            {".....###.....", "....#####....", "...###L###...", "..###LLL###..", ".####LLL####.",
             "..###LLL###..", "...###L###...", "....#####....", ".....###....."}),
        Def("WARDEN", 2.8f, 1, {1, 4}, {P | Spikes | Guard, P | Top | Guard | Mines},
            {"....#########", "..###########", ".###g########", ".##gg#....###", "###......##ii",
             "###.....###ii", "###....###CCC", "###....###CCC", "###.....#####", ".###.....####",
             "..####....###", "....#########"}),
        Def("SWARM QUEEN", 3.2f, 1, {3}, {P | Drones, P | Drones | Wave, P | Drones | Charge},
            {"......#######", "....#########", "..####.###.##", ".####...#...#", "#####...#...#",
             "######.###.#C", "###########CC", ".##########CC", "..####.###.##", "....##..#...#",
             "......#.....#"}),
        Def("MELTDOWN", 3, 1.3f, {1, 3, 0},
            {P | Top | Cluster | Enrage, P | Spikes | Side | Charge | Enrage},
            {".....########", "...##########", "..###BB######", ".####BB###...", ".#######...CC",
             "########..CCC", "########..CCC", ".#######...CC", ".####BB###...", "..###BB######",
             "...##########", ".....########"}),
        Def("SIEGE PLATFORM", 5.5f, 1.3f, {4, 2}, {P | Spikes | Side, P | Side | Top | Charge, P | Slam | Mines},
            {"AA...........", "AA..#########", "#############", "#############", "###AA####.CCC",
             "###AA####.CCC", ".############", "..AA...###...", "..AA...###..."}),
        Def("PHANTOM", 3.6f, 0.6f, {3, 2}, {P | Spikes | Blink, P | Blink | Cluster, P | Side | Charge | Blink},
            {".....########", "...##########", "..###########", ".####...#####", ".###..B..####",
             ".####...###CC", "###########CC", "###########CC", "#############", "###.####.####",
             "##...##...###", "#.....#....##"}),
        Def("ARCHITECT", 3.4f, 1.6f, {0, 1, 2, 3, 4},
            {P | Spikes | Side | Guard, P | Pincer | Mines | Wave, P | Spikes | Drones | Slam | Enrage},
            {"......#######", "....#########", "..####g######", ".####gg###..#", "#####....#..i",
             "###LL....#.ii", "###LL...###CC", "###LL...###CC", "#####...###CC", ".####..######",
             "..###########", "...####..####", "....##....###", "....##.....##"}),
    };
    // Final works through a span over this very array, so the result needs no assignment.
    // CRUSHER's last phase, Patrol with Slam and Mines, gains Spikes and Enrage.
    Final(big);
    return big;
}

std::array<BossDef, 10> MakeBigMk2() {
    std::array<BossDef, 10> mk2;
    // Final has already put Spikes into each last phase of Big, so Harden adds Side to it here.
    // The index is kept, so entry i stays the counterpart of Big[i].
    for (size_t i = 0; i < Big.size(); i++) mk2[i] = Stronger(Big[i], Big[i].name + " MK-II", 1);
    return mk2;
}

// These do not go through Final, so their last phases stay as written, without Enrage.
std::array<BossDef, 5> MakeMini() {
    return {
        Def("SENTINEL", 4, 1, {0, 4}, {P | Spikes, P | Spikes | Charge},
            {"..#####", ".######", "###..CC", "###..CC", ".######", "..##.##"}),
        Def("CARRIER", 2, 1, {0, 1, 2}, {P | Side, P | Side | Mines},
            {"#######", "#######", ".###.CC", ".###.CC", "..#####", "AA...##"}),
        Def("ROTOR", 2.5f, 0.6f, {3}, {P | Spikes | Rotor, P | Rotor | Wave},
            {".......", ".......", ".......", "##....C", "##....C", ".......", ".......", "......."}),
        Def("MASON", 3, 1, {1}, {P | Spikes | Mason, P | Mason | Cluster},
            {".######", "#######", "###.CCC", "###.CCC", "#######", "A.A.A.A"}),
        Def("SPLITTER", 3.5f, 1.1f, {2, 0}, {P | Spikes | Twin, P | Side | Twin | Wave},
            {".####..", "######.", "##LL###", "##LL###", "######.", ".####.."}),
    };
}

}  // namespace

// Changes the caller's definitions in place and returns a view of the same storage. Adding flags
// with | makes a second pass harmless.
std::span<BossDef> Final(std::span<BossDef> defs) {
    for (BossDef& d : defs) {
        // back() on an empty list is undefined, so a boss without phases is left alone.
        if (!d.phases.empty()) d.phases.back() = d.phases.back() | Spikes | Enrage;
    }
    return defs;
}

// Defined in this order on purpose: BigMk2 is derived from the finished Big.
const std::array<BossDef, 10> Big = MakeBig();
// Objects in one source file are initialised from top to bottom. Placed above Big, this would read
// definitions that are not constructed yet.
const std::array<BossDef, 10> BigMk2 = MakeBigMk2();
const std::array<BossDef, 5> Mini = MakeMini();

const std::array<BossDef, 5>& MiniElite() {
    // Built by the first call, which must come after Mini is initialised. SENTINEL becomes ELITE
    // SENTINEL with speed 4.6 and hp 1.1.
    static const std::array<BossDef, 5> elite = [] {
        std::array<BossDef, 5> e;
        for (size_t i = 0; i < Mini.size(); i++) e[i] = Stronger(Mini[i], "ELITE " + Mini[i].name, 1.1f);
        return e;
    }();
    return elite;
}

}  // namespace lumo::BossDefs
