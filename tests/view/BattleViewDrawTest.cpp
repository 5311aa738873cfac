/*
 * Checks how the state of a battle turns into what is drawn. The grid becomes one pixel per cell,
 * with the tint in the colour channels and kind, heat and health packed into alpha; walls, beams,
 * rings and glows become quads in batches, which the tests read back through Inspect. GridTest
 * starts from a small hand-made level, DrawTest redraws the state a test has set. Changing a
 * battle field does not by itself change the picture: WriteGrid, Draw or a frame has to run before
 * the result is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BattleViewFixture.h"
#include "battle/Balance.h"
#include "engine/gfx/SpriteRenderer.h"
#include "shared/MathUtil.h"

namespace lumo {
namespace {

constexpr int Cols = LevelData::Cols;

// The code is kind * 16, plus 8 when the cell is hot, plus a health level from 1 to 7. A hot gate
// at half health has 5 * 16 + 8 + 4 = 92; an empty cell has 0.
int CodeOf(Color32 px) { return px.a; }

// Four rows: a gate slab, a data cell of that slab and a generator on row 0; one cell of every
// other kind and a health ladder on row 1; a guarded core and a data cell in the boss band
// (rows 2 and 3) with one empty cell.
LevelData TestGrid() {
    LevelData L;
    L.level = 1;
    L.Allocate(4);
    L.bossRow = 2;
    L.bossH = 2;
    // Slab ids double as indices into slabs, so slot 0 is taken by a dead slab and the real ones
    // follow in the order 1, 2, 3. Adding one out of order would make its cells point at another
    // slab.
    L.slabs.emplace_back();
    L.slabs.front().alive = false;
    auto slab = [&](int id, int x, int y, int w, int h, CellKind k) {
        Slab s;
        s.id = id;
        s.x = x, s.y = y, s.w = w, s.h = h;
        s.kind = k;
        s.hp = s.maxHp = 10;
        L.slabs.push_back(s);
        for (int r = y; r < y + h; r++)
            for (int c = x; c < x + w; c++) {
                const int i = LevelData::Index(c, r);
                L.kind[i] = k;
                L.hp[i] = 1;
                L.slab[i] = static_cast<uint16_t>(id);
            }
    };
    slab(1, 0, 0, 2, 1, CellKind::Gate);
    slab(2, 10, 2, 2, 2, CellKind::Core);
    slab(3, 30, 0, 2, 1, CellKind::Generator);
    auto cell = [&](int c, int r, CellKind k, float hp, uint8_t tint) {
        const int i = LevelData::Index(c, r);
        L.kind[i] = k;
        L.hp[i] = hp;
        L.tint[i] = tint;
    };
    cell(2, 0, CellKind::Data, 1, 0);
    L.slab[LevelData::Index(2, 0)] = 1;
    // The column equals the number of the kind, so a test finds a cell's pixel from its kind
    // alone. Columns 5, 6 and 10 stay empty, because gate, core and generator are built as slabs.
    for (CellKind k : {CellKind::Data, CellKind::Armor, CellKind::Bomb, CellKind::Credit, CellKind::Shell, CellKind::Regen,
                       CellKind::Reflect, CellKind::Turret, CellKind::Fuse, CellKind::Phase, CellKind::Egg})
        cell(static_cast<int>(k), 1, k, 1, 3);
    for (int c = 20; c < 25; c++) cell(c, 1, CellKind::Data, 4, 9);
    cell(0, 2, CellKind::Data, 1, 0);
    return L;
}

class GridTest : public BattleViewTest {
protected:
    void SetUp() override {
        BattleViewTest::SetUp();
        Start(TestGrid());
    }
    Color32 Px(int c, int r) const { return view->Inspect().px[static_cast<size_t>(LevelData::Index(c, r))]; }
};

// The wall shader runs only over runs of occupied cells; a boss row's runs slide with the boss
// while their texture coordinates keep the offset the shader takes back out.
TEST_F(GridTest, RunsCoverExactlyTheOccupiedCells) {
    battle->scroll = 10;
    battle->boss.bossShift = 0.5f;
    Frame(0);
    struct Run { int row; float x0, x1; };
    // Neighbouring occupied cells join whatever their kind: the gate on columns 0 and 1 and the
    // data cell on 2 make one run from 0 to 3. Rows 2 and 3 carry the boss shift, so column 10
    // starts at 10.5.
    const Run runs[] = {{0, 0, 3},  {0, 30, 32}, {1, 1, 5},     {1, 7, 10},     {1, 11, 15},
                        {1, 20, 25}, {2, 0.5f, 1.5f}, {2, 10.5f, 12.5f}, {3, 10.5f, 12.5f}};
    const QuadBatch& g = view->Inspect().grid;
    ASSERT_EQ(g.quads, static_cast<int>(std::size(runs)));
    const float y0 = battle->GridY0();
    for (size_t k = 0; k < std::size(runs); k++) {
        const Run& r = runs[k];
        const auto row = static_cast<float>(r.row);
        EXPECT_EQ(g.verts[4 * k].XY(), (Vec2{r.x0, y0 + row})) << "run " << k;
        EXPECT_EQ(g.verts[4 * k + 2].XY(), (Vec2{r.x1, y0 + row + 1})) << "run " << k;
        EXPECT_EQ(g.uvs[4 * k], (Vec2{r.x0 / Cols, row / 4})) << "run " << k;
        EXPECT_EQ(g.uvs[4 * k + 2], (Vec2{r.x1 / Cols, (row + 1) / 4})) << "run " << k;
    }
}

TEST_F(GridTest, LevelsRoundHalfToEven) {
    struct Case { float hp; int level; };
    // The level is 1 plus six times the health fraction, rounded with halves going to the even
    // number and kept between 1 and 7. One of 4 gives 1.5, so 2 and level 3; three of 4 gives 4.5,
    // so 4 and level 5.
    const Case cases[] = {{1, 3}, {2, 4}, {3, 5}, {4, 7}, {0, 1}, {-3, 1}, {9, 7}};  // of 4 hit points
    for (const Case& c : cases) {
        battle->L.hp[static_cast<size_t>(LevelData::Index(20, 1))] = c.hp;
        view->WriteGrid(1, 1);
        EXPECT_EQ(CodeOf(Px(20, 1)), 1 * 16 + c.level) << c.hp << " of 4";
    }
}

TEST_F(GridTest, EachKindHasItsCodeAndTint) {
    for (CellKind k : {CellKind::Data, CellKind::Armor, CellKind::Bomb, CellKind::Credit, CellKind::Shell, CellKind::Regen,
                       CellKind::Reflect, CellKind::Turret, CellKind::Fuse, CellKind::Phase, CellKind::Egg}) {
        const Color32 p = Px(static_cast<int>(k), 1);
        EXPECT_EQ(CodeOf(p), static_cast<int>(k) * 16 + 7) << static_cast<int>(k);
        EXPECT_EQ((Color32{p.r, p.g, p.b, 255}), BattleView::Palette()[3]);
    }
    EXPECT_EQ(CodeOf(Px(30, 0)), 10 * 16 + 7) << "a whole generator";
    EXPECT_EQ(Px(35, 3), (Color32{0, 0, 0, 0})) << "empty cells are zero";
}

TEST_F(GridTest, SlabCellsShowTheSlabsHealthAndHeat) {
    Slab& gate = battle->L.slabs[1];
    gate.hp = 5;
    gate.heat = 0.46f;
    battle->heat[static_cast<size_t>(LevelData::Index(24, 1))] = 0.46f;
    view->WriteGrid(0, 1);
    EXPECT_EQ(CodeOf(Px(0, 0)), 5 * 16 + 8 + 4) << "half a gate, hot";
    EXPECT_EQ(CodeOf(Px(1, 0)), 5 * 16 + 8 + 4);
    EXPECT_EQ(CodeOf(Px(24, 1)), 1 * 16 + 8 + 7) << "a hot cell";
    gate.heat = 0.45f;
    // Both bounds of WriteGrid are rows that get written, so 0, 0 rewrites row 0 alone.
    view->WriteGrid(0, 0);
    EXPECT_EQ(CodeOf(Px(0, 0)), 5 * 16 + 4) << "hot means above 0.45";
}

TEST_F(GridTest, ShieldedCellsAndGuardedCores) {
    EXPECT_EQ(CodeOf(Px(2, 0)), BattleView::ShieldedKind * 16 + 7) << "a data cell of a live slab";
    EXPECT_EQ(CodeOf(Px(0, 2)), BattleView::ShieldedKind * 16 + 7) << "a cell of a shielded boss row";
    EXPECT_EQ(CodeOf(Px(10, 2)), 6 * 16 + 1) << "a core the boss still guards shows level 1";
    // Two separate shields are lifted here. The dead gate frees the data cell on row 0, and the
    // hovering boss opens its rows and its core, so the rewrite has to cover rows 0 to 3.
    battle->L.slabs[1].alive = false;
    battle->boss.bossHover = true;  // hovering: the rows are open, the core is not guarded
    view->WriteGrid(0, 3);
    EXPECT_EQ(CodeOf(Px(2, 0)), 1 * 16 + 7);
    EXPECT_EQ(CodeOf(Px(0, 2)), 1 * 16 + 7);
    EXPECT_EQ(CodeOf(Px(10, 2)), 6 * 16 + 7);
}

TEST(BattleViewColours, TintClampsAndMixWhitens) {
    EXPECT_EQ(BattleView::Tint(-3, 255), BattleView::Palette()[0]);
    EXPECT_EQ(BattleView::Tint(42, 40), (Color32{0, 255, 190, 40}));
    // A colour channel moves from its value towards 255: 100 + 155 * 0.5 = 177.5, cut to 177. The
    // amount is held between 0 and 1, and alpha is replaced by the last argument, or by 255 if
    // that is left out, so the 3 below is lost.
    EXPECT_EQ(BattleView::Mix({100, 0, 255, 255}, 0.5f, 9), (Color32{177, 127, 255, 9})) << "channels truncate";
    EXPECT_EQ(BattleView::Mix({100, 0, 255, 255}, 2), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(BattleView::Mix({100, 0, 255, 3}, -1), (Color32{100, 0, 255, 255}));
}

TEST_F(BattleViewTest, JaggedSegmentsEndExactlyAtTheTarget) {
    struct Case { float length; int pieces; };
    const Case cases[] = {{1, 2}, {0, 2}, {20, 9}, {100, 14}};
    const QuadBatch& beams = view->Inspect().beams;
    for (const Case& c : cases) {
        const int before = beams.quads;
        const Vec2 a{3, 4}, b{3 + c.length * 0.6f, 4 + c.length * 0.8f};
        view->Jagged(a, b, 1.5f, {1, 2, 3, 255}, 0.55f, {4, 5, 6, 255});
        if (c.length == 0) {
            EXPECT_EQ(beams.quads, before) << "a bolt of no length draws nothing";
            continue;
        }
        // A piece is drawn twice, once 1.5 wide and once as the 0.55 core, so a bolt of length 20
        // with 9 pieces adds 18 quads. The count before the call is subtracted because the batch
        // keeps growing over the loop.
        ASSERT_EQ(beams.quads - before, 2 * c.pieces) << c.length;
        const auto last = QuadAt(beams, beams.quads - 1);
        const Vec2 end = last.center + last.right;
        EXPECT_NEAR(end.x, b.x, 1e-4f);
        EXPECT_NEAR(end.y, b.y, 1e-4f);
        EXPECT_NEAR(2 * last.up.Magnitude(), 0.55f, 1e-5f) << "the core after the wide line";
    }
}

// Draw with the battle as the test left it, from a clean frame.
class DrawTest : public BattleViewTest {
protected:
    void Draw() { view->Draw(0, 0); }
};

TEST_F(DrawTest, AVerticalLaserReachesTheTopOfTheView) {
    battle->carry.power[static_cast<size_t>(GateType::Laser)] = 1;
    battle->cd.laserTime = 1;
    battle->aim = 0;
    ASSERT_EQ(battle->LaserBeams(), 1);
    Draw();
    // The beam starts at the muzzle, not at Gun(), and ends 2 units above the top of the view, so
    // its full length is ViewHeight + 2 - s.y.
    const Vec2 s = battle->Gun() + Vec2{0, 1} * battle->MuzzleDist();
    const auto beam = QuadAt(view->Inspect().beams, 0);
    EXPECT_NEAR(2 * beam.right.Magnitude(), view->ViewHeight + 2 - s.y, 1e-3f);
    EXPECT_NEAR(beam.center.x, 18, 1e-5f);
}

TEST_F(DrawTest, ChargeOrbRingClosesAsItWindsUp) {
    struct Case { float delay; float half; };
    // Half the ring's width is 1.9 + 3.6 * delay / 2.8, with delays above 2.8 counted as 2.8. A
    // delay of 1.4 is half way: 1.9 + 1.8 = 3.7.
    for (const Case& c : {Case{2.8f, 5.5f}, Case{9, 5.5f}, Case{1.4f, 3.7f}, Case{0, 1.9f}}) {
        battle->pools.spikes.clear();
        Spike orb;
        orb.kind = 4;
        orb.x = 18, orb.y = 40;
        orb.delay = c.delay;
        battle->pools.spikes.push_back(orb);
        Draw();
        EXPECT_NEAR(QuadAt(view->Inspect().rings, 0).right.x, c.half, 1e-5f) << "delay " << c.delay;
    }
}

TEST_F(DrawTest, AStillShardPointsDown) {
    Spike s;
    s.kind = 0;
    s.x = 18, s.y = 40;
    s.r = 1;
    battle->pools.spikes.push_back(s);
    Draw();
    const auto trail = QuadAt(view->Inspect().bullets, 0);
    EXPECT_NEAR(trail.center.y, 40 + 1.8f, 1e-5f) << "its trail above it";
    // The up vector is half the trail's length and points down. Around a centre of 41.8 the trail
    // therefore runs from 44.2 to 39.4, a little past the shard's own centre at 40.
    EXPECT_NEAR(trail.up.y, -2.4f, 1e-5f);
    const auto diamond = QuadAt(view->Inspect().squares, 0);
    EXPECT_NEAR((diamond.right + diamond.up).y, -1.5f, 1e-5f) << "the long axis of the rhombus points down";
}

TEST_F(DrawTest, AOnePointBoltDrawsNothing) {
    Draw();
    const int beams = view->Inspect().beams.quads, glows = view->Inspect().glow.quads;
    Bolt bolt;
    // One point gives no segment to draw. With the second point added below, the bolt brings at
    // least 4 quads: a jagged line has two pieces or more, and a piece is drawn twice.
    bolt.pts = {{18, 7}};
    battle->pools.bolts.push_back(bolt);
    Draw();
    EXPECT_EQ(view->Inspect().beams.quads, beams);
    EXPECT_EQ(view->Inspect().glow.quads, glows);
    battle->pools.bolts.back().pts.push_back({18, 2});  // a cell centre, grid-relative
    Draw();
    EXPECT_GE(view->Inspect().beams.quads, beams + 4);
    EXPECT_EQ(view->Inspect().glow.quads, glows + 1);
}

TEST_F(DrawTest, BarrelsGrowWithMultiAndOverdriveUpToEight) {
    struct Case { int multi; bool od; int barrels; };
    // Barrels are 1 + multi, plus 2 in overdrive, at most 8: multi 5 with overdrive gives exactly
    // 8, multi 7 with overdrive would be 10 and stays at 8.
    const Case cases[] = {{0, false, 1}, {0, true, 3}, {4, false, 5}, {5, true, 8}, {7, false, 8}, {7, true, 8}};
    for (const Case& c : cases) {
        battle->carry.power[static_cast<size_t>(GateType::Multi)] = c.multi;
        battle->overdrive = c.od ? 5.0f : 0.0f;
        battle->carry.power[static_cast<size_t>(GateType::Pierce)] = 0;
        Draw();
        // Barrels are not counted directly. The same state is drawn without and with pierce, and
        // the extra beam quads are the tips.
        const int without = view->Inspect().beams.quads;
        battle->carry.power[static_cast<size_t>(GateType::Pierce)] = 1;
        Draw();
        EXPECT_EQ(view->Inspect().beams.quads - without, c.barrels) << "one pierce tip per barrel; multi " << c.multi;
    }
}

TEST_F(DrawTest, AWingmanWithoutAimPointsUp) {
    battle->carry.power[static_cast<size_t>(GateType::Wingman)] = 1;
    ASSERT_GE(battle->WingCount(), 1);
    battle->cd.wingAim[0] = {0, 0};
    Draw();
    const Vec2 q = battle->WingPos(0);
    bool found = false;
    // The batch can hold other glows too, so the test looks for one with a half width of 0.55 that
    // lies 0.7 straight below the wingman. A zero aim has no direction, so up is the fallback.
    for (int k = 0; k < view->Inspect().glow.quads; k++) {
        const auto g = QuadAt(view->Inspect().glow, k);
        found |= std::abs(g.right.x - 0.55f) < 1e-5f && std::abs(g.center.x - q.x) < 1e-4f &&
                 std::abs(g.center.y - (q.y - 0.7f)) < 1e-4f;
    }
    EXPECT_TRUE(found) << "the engine glow sits behind a wingman facing up";
}

TEST_F(DrawTest, GateIconsAreReusedWhenAGateScrollsOff) {
    std::vector<const Slab*> gates;
    for (const Slab& s : battle->L.slabs)
        if (s.alive && s.kind == CellKind::Gate) gates.push_back(&s);
    ASSERT_GE(gates.size(), 2u);
    const Slab* low = gates[0];
    const Slab* next = nullptr;
    for (const Slab* g : gates)
        if (g->y > low->y && (!next || g->y < next->y)) next = g;
    ASSERT_NE(next, nullptr);
    auto active = [&] {
        int n = 0;
        for (SpriteRenderer* icon : view->Inspect().gateIcons) n += icon->GetNode()->ActiveSelf();
        return n;
    };
    // The lowest gate's centre 2 units above the bottom of the view: it has an icon.
    battle->scroll = battle->ViewTop + 1 - (2 - static_cast<float>(low->y) - static_cast<float>(low->h) / 2);
    Draw();
    const int shown = active();
    const size_t made = view->Inspect().gateIcons.size();
    ASSERT_GE(shown, 1);
    // Scrolled 7 units further it is more than 4 below the view: its sprite goes to the next gate.
    battle->scroll += 7;
    Draw();
    EXPECT_EQ(view->Inspect().gateIcons.size(), made) << "no new sprites";
    EXPECT_LT(active(), shown + 1);
    bool lowShown = false;
    const float y0 = battle->GridY0();
    for (SpriteRenderer* icon : view->Inspect().gateIcons) {
        // A hidden sprite may still have its old position, so inactive ones must not count as
        // showing the low gate.
        if (!icon->GetNode()->ActiveSelf()) continue;
        lowShown |= std::abs(icon->GetNode()->localPosition.y - (y0 + low->y + low->h / 2.0f + 0.35f)) < 1e-3f;
    }
    EXPECT_FALSE(lowShown);
    view->End();
    EXPECT_EQ(active(), 0) << "End hides every icon";
}

TEST_F(BattleViewTest, AZeroTimeFrameHandlesEventsAndRedrawsButDoesNotStep) {
    battle->scroll = 30;  // rows on screen
    Frame(1 / 60.0f);
    Time::SetTimeScale(0);
    const float time = battle->time, aim = battle->aim;
    view->AimTarget = {36, 10};
    view->Flash({18, 40}, 1, 2, 1, {255, 255, 255, 255});
    view->Handle(Event(FxType::Orbital, 9, 0));  // a pillar
    const size_t pulsesBefore = view->Inspect().pulses.size();
    int heard = 0;
    view->OnFx = [&](const Fx&) { heard++; };
    battle->fx.push_back(Event(FxType::Coin, 18, 40));
    const int row = battle->FirstVisibleRow();
    int cell = -1;
    for (int c = 0; c < Cols && cell < 0; c++)
        if (battle->L.kind[static_cast<size_t>(LevelData::Index(c, row))] != CellKind::Empty) cell = LevelData::Index(c, row);
    ASSERT_GE(cell, 0);
    // Changes the kind and nothing else. The pixel turns to zero below because the frame writes
    // the grid again even when no battle time passes.
    battle->L.kind[static_cast<size_t>(cell)] = CellKind::Empty;
    Frame(0.1f);
    EXPECT_FLOAT_EQ(battle->time, time);
    EXPECT_FLOAT_EQ(battle->aim, aim);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(battle->fx.empty());
    const BattleView::Stats s = view->Inspect();
    EXPECT_EQ(s.px[static_cast<size_t>(cell)], (Color32{0, 0, 0, 0}));
    EXPECT_LE(s.pulses.size(), pulsesBefore) << "a coin adds no pulse";
    const auto flash = std::find_if(s.pulses.begin(), s.pulses.end(), [](const Pulse& p) { return p.dur == 1; });
    ASSERT_NE(flash, s.pulses.end());
    EXPECT_FLOAT_EQ(flash->t, 0.1f) << "pulses fade on unscaled time";
    ASSERT_EQ(s.pillars.size(), 1u);
    EXPECT_FLOAT_EQ(s.pillars[0].t, 0.1f);
    const Vec2 spark = view->Inspect().sparks.At(0).pos;
    Frame(0.1f);
    EXPECT_EQ(view->Inspect().sparks.At(0).pos, spark) << "particles stand still";
}

TEST_F(BattleViewTest, DuringAHitStopTheBattleRunsAtFourPercent) {
    Frame(1 / 60.0f);
    // The order matters: the event asks for the stop, the post update turns it into a time scale,
    // and the following frame reads that scale. One frame then moves the battle by 0.04 / 60 s.
    view->Handle(Event(FxType::GateBreak, 18, 40, 4));
    post->Update();  // sets the time scale for the next frame
    const float before = battle->time;
    Frame(1 / 60.0f);
    EXPECT_NEAR(battle->time - before, 0.04f / 60, 1e-6f);
}

TEST_F(BattleViewTest, TheStepIsCappedAtAFifthOfATenth) {
    const float before = battle->time;
    // Half a second of frame time moves the battle by 0.05 s; the other 0.45 s are not made up in
    // this frame, so a long hitch cannot push the battle far ahead.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(battle->time - before, 0.05f);
}

TEST_F(BattleViewTest, WithoutABattleTheBatchesAreEmptied) {
    Frame(1 / 60.0f);
    ASSERT_GT(view->Quads(), 0);
    view->End();
    Frame(1 / 60.0f);
    EXPECT_EQ(view->Quads(), 0);
}

// The boot screen's logo stands on the camera's clear colour: no skyline, no haze without a battle.
TEST_F(BattleViewTest, TheSceneryShowsOnlyWithABattle) {
    // A missing node counts as hidden, so the checks for true come first: they prove that both
    // names exist, and a later false then really means hidden.
    const auto shown = [&](const char* name) {
        Node* n = view->GetNode()->Find(name);
        return n && n->ActiveSelf();
    };
    EXPECT_TRUE(shown("Background"));
    EXPECT_TRUE(shown("Haze"));
    view->End();
    EXPECT_FALSE(shown("Background"));
    EXPECT_FALSE(shown("Haze"));
    Start(LevelGen::Generate(2));
    EXPECT_TRUE(shown("Background"));
    EXPECT_TRUE(shown("Haze"));
}

}  // namespace
}  // namespace lumo
