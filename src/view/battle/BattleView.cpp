/*
 * Shows one battle at a time: builds a stage of sprites and quad batches once, then on each frame
 * steps the battle through a driver, refreshes the visible rows of the grid, sets the shader
 * values and draws. Create comes first, since it sets the camera that Build measures. Begin
 * attaches a battle by pointer and End lets it go, so the battle must outlive that span. With none
 * attached, Frame only hides the scenery and empties the batches.
 */
#include "view/battle/BattleView.h"

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "engine/core/Asset.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "engine/core/Time.h"
#include "shared/MathUtil.h"
#include "shared/Palette.h"
#include "view/PostFx.h"
#include "view/Sfx.h"
#include "view/TexGen.h"
#include "view/battle/DrawMath.h"

namespace lumo {

using DrawMath::MoveTowards;

namespace {

constexpr Color ArtBackground{0.62f, 0.62f, 0.7f, 1};

// Each batch gets its own material, because the texture is set on the material: a shared one would
// show the last texture everywhere.
Material* BatchMaterial(Shader* shader, const std::string& name, Texture* tex) {
    Material* m = Material::Create(shader, name);
    m->SetMainTexture(tex);
    return m;
}

// Material property names made once, so setting them every frame allocates nothing.
const std::string PropFrozen = "_Frozen", PropT = "_T", PropBossRows = "_BossRows", PropBossShift = "_BossShift",
                  PropPhaseOut = "_PhaseOut", PropBlink = "_Blink", PropSize = "_Size", PropAmbient = "_Ambient",
                  PropCalm = "_Calm", PropCues = "_Cues";

ColourVision& CurrentVision() {
    static ColourVision v = ColourVision::Standard;
    return v;
}

}  // namespace

// Takes effect at the next Palette call and holds for every view; pulses already queued keep the
// colour they were given. The shader's cues follow settings.vision, which is not changed here.
void BattleView::UseVision(ColourVision v) { CurrentVision() = v; }

ColourVision BattleView::Vision() { return CurrentVision(); }

const std::array<Color32, 11>& BattleView::Palette() { return Palette(CurrentVision()); }

const std::array<Color32, 11>& BattleView::Palette(ColourVision v) {
    switch (v) {
        // The lumo:: is needed because the member function hides the namespace of the same name.
        case ColourVision::Deuteranopia: return lumo::Palette::DeuteranopiaTints;
        case ColourVision::Protanopia: return lumo::Palette::ProtanopiaTints;
        case ColourVision::Tritanopia: return lumo::Palette::TritanopiaTints;
        case ColourVision::Standard: break;
    }
    return lumo::Palette::Tints;
}

const std::array<Color, 20>& BattleView::ChapterLight() {
    static const std::array<Color, 20> l{{
        {1, 0.3f, 0.75f, 1},   {1, 0.55f, 0.2f, 1},   {0.2f, 0.9f, 0.85f, 1}, {0.75f, 0.8f, 1, 1},
        {0.35f, 0.6f, 1, 1},   {0.4f, 1, 0.5f, 1},    {1, 0.4f, 0.15f, 1},    {0.6f, 0.75f, 1, 1},
        {0.7f, 0.4f, 1, 1},    {1, 0.3f, 0.25f, 1},   {1, 0.6f, 0.3f, 1},     {0.6f, 1, 0.25f, 1},
        {1, 0.85f, 0.3f, 1},   {0.95f, 0.5f, 1, 1},   {0.5f, 0.95f, 1, 1},    {1, 0.35f, 0.5f, 1},
        {1, 0.75f, 0.2f, 1},   {0.75f, 0.55f, 1, 1},  {0.3f, 1, 0.8f, 1},     {1, 1, 1, 1},
    }};
    return l;
}

// Keeps the index within the 20 entries of ChapterLight: -1 gives 0 and 25 gives 19.
int BattleView::ChapterIndex(int chapter) { return chapter < 0 ? 0 : std::min(chapter, 19); }

Color32 BattleView::Tint(int tint, uint8_t a) {
    Color32 c = Palette()[static_cast<size_t>(std::clamp(tint, 0, 10))];
    c.a = a;
    return c;
}

// Moves each channel towards white and drops the fraction: 100 with white = 0.5 gives 177.5, so
// 177. The clamp keeps the cast in byte range. The alpha of c is ignored in favour of a.
Color32 BattleView::Mix(Color32 c, float white, uint8_t a) {
    const float w = Clamp01(white);
    auto ch = [w](uint8_t x) {
        const float v = static_cast<float>(x);
        return static_cast<uint8_t>(v + (255.0f - v) * w);
    };
    return {ch(c.r), ch(c.g), ch(c.b), a};
}

BattleView* BattleView::Create(Node* parent, Camera* camera) {
    Node* stage = Node::Create("Stage", parent);
    auto* view = stage->AddComponent<BattleView>();
    view->cam = camera;
    view->Build();
    return view;
}

SpriteRenderer* BattleView::NewSprite(const std::string& name, Sprite* sprite, int order) {
    auto* r = Node::Create(name, GetNode())->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    r->sortingOrder = order;
    return r;
}

// Scales by the larger ratio, so the picture covers the view both ways and the excess runs over
// the edge; ratios of 3 and 4 give 4. Without a sprite the size counts as 1 by 1. ViewHeight must
// be set before.
void BattleView::ShowBackground(Sprite* s) {
    bgSprite = s;
    bg->SetSprite(s);
    const Vec2 size = s ? s->Size() : Vec2{1, 1};
    const float k = std::max(static_cast<float>(C) / size.x, ViewHeight / size.y);
    Node* n = bg->GetNode();
    n->localPosition = {18, ViewHeight / 2, 0};
    n->localScale = {k, k, 1};
}

void BattleView::Build() {
    // The orthographic size is half the visible height. It is read once, so a later change of the
    // camera is not picked up here.
    ViewHeight = 2 * cam->orthographicSize;
    Shader* add = Resources::LoadShader("Shaders/LumoAdd");

    Sprite* art = Resources::LoadSprite("Art/bg");
    bg = NewSprite("Background", nullptr, -100);
    ShowBackground(art ? art : TexGen::SpriteOf(TexGen::Skyline(), 0));
    bg->color = art ? ArtBackground : Color{1, 1, 1, 1};

    haze = NewSprite("Haze", TexGen::SpriteOf(TexGen::Dot(), 0), -90);
    haze->GetNode()->localPosition = {18, 4, 0};
    haze->GetNode()->localScale = {70, 26, 1};
    haze->color = {1, 0.25f, 0.6f, 0.28f};

    glowBack = std::make_unique<QuadBatch>("GlowBack", GetNode(), BatchMaterial(add, "GlowBack", TexGen::Dot()), -50, OtherQuads);

    gridMat = Material::Create("Shaders/LumoGrid", "Grid");
    grid = std::make_unique<QuadBatch>("Grid", GetNode(), gridMat, -20, OtherQuads);

    squares = std::make_unique<QuadBatch>("Squares", GetNode(), BatchMaterial(add, "Squares", TexGen::Square()), 5,
                                          PoolCapacity + OtherQuads);
    bullets = std::make_unique<QuadBatch>("Bullets", GetNode(), BatchMaterial(add, "Bullets", TexGen::Streak()), 10,
                                          Balance::MaxBullets + OtherQuads);
    beams = std::make_unique<QuadBatch>("Beams", GetNode(), BatchMaterial(add, "Beams", TexGen::Beam()), 12, OtherQuads);
    rings = std::make_unique<QuadBatch>("Rings", GetNode(), BatchMaterial(add, "Rings", TexGen::Ring()), 14, OtherQuads);
    glow = std::make_unique<QuadBatch>("Glow", GetNode(), BatchMaterial(add, "Glow", TexGen::Dot()), 16, PoolCapacity + OtherQuads);

    // The art is optional: without the first housing no turret sprite is made, and without barrel
    // art no barrels. Their orders, 9 and 8, put them between the squares at 5 and the bullets at
    // 10.
    for (int i = 0; i < 3; i++) housingArt[static_cast<size_t>(i)] = Resources::LoadSprite("Art/turret" + std::to_string(i + 1));
    barrelArt = Resources::LoadSprite("Art/barrel");
    if (housingArt[0]) player = NewSprite("Turret", housingArt[0], 9);
    if (barrelArt) {
        for (auto& b : barrels) {
            b = NewSprite("Barrel", barrelArt, 8);
            b->GetNode()->SetActive(false);
        }
    }

    // Enough for the busiest frames, so effect storms do not grow the lists mid-battle.
    pulses.reserve(1024);
    pillars.reserve(32);
    gateIcons.reserve(32);
}

void BattleView::ShowScenery(bool on) {
    bg->GetNode()->SetActive(on);
    haze->GetNode()->SetActive(on);
}

void BattleView::Begin(Battle& b) { Begin(b, Attach{}); }

// With externalStep the battle is advanced elsewhere, so the view neither sets ViewTop nor
// records. A second Begin without End replaces the driver. B must be set before the drawing calls
// at the end, since SetGridValues reads it.
void BattleView::Begin(Battle& b, Attach how) {
    externalStep = how.externalStep;
    if (!externalStep) b.ViewTop = ViewHeight;
    ShowScenery(true);
    driver.emplace(b);
    driver->recorder = externalStep ? nullptr : how.recorder;
    B = &b;

    debris.Clear();
    sparks.Clear();
    pulses.clear();
    pillars.clear();
    frozen = 0;

    // At least one row, so the texture has a height and 1 / rows stays finite.
    const int rows = std::max(1, b.L.rows);
    // The view owns this texture and its height follows the battle, so it is replaced here and
    // freed in OnDestroy.
    Asset::Destroy(gridTex);
    gridTex = Texture::Create(C, rows, FilterMode::Point, "GridTex");
    px.assign(static_cast<size_t>(C * rows), Color32{0, 0, 0, 0});
    gridMat->SetMainTexture(gridTex);
    gridMat->SetVector(PropSize, {static_cast<float>(C), static_cast<float>(rows), 1.0f / C, 1.0f / static_cast<float>(rows)});

    AimTarget = {18, ViewHeight};

    const int index = ChapterIndex(b.L.chapter);
    // Ten pictures serve twenty chapters. Index 14 gives k = 4, so Art/bg5, or else Art/bg2 (4 % 3
    // = 1); index 3 tries Art/bg4, then Art/bg. If nothing loads, the current picture stays.
    const int k = index % 10;
    Sprite* art = nullptr;
    if (k != 0) art = Resources::LoadSprite("Art/bg" + std::to_string(k + 1));
    if (!art) art = Resources::LoadSprite(k % 3 != 0 ? "Art/bg" + std::to_string(k % 3 + 1) : std::string("Art/bg"));
    if (art && art != bgSprite) ShowBackground(art);

    const Color light = ChapterLight()[static_cast<size_t>(index)];
    Color back = ArtBackground;
    // The second ten chapters reuse the pictures, so their tint moves 40% towards three quarters
    // of the chapter's light. For index 10, red is 0.62 + (0.75 - 0.62) * 0.4 = 0.672. Alpha takes
    // part too and ends at 0.9.
    if (index > 9) {
        const Color to{0.75f * light.r, 0.75f * light.g, 0.75f * light.b, 0.75f * light.a};
        back = {back.r + (to.r - back.r) * 0.4f, back.g + (to.g - back.g) * 0.4f, back.b + (to.b - back.b) * 0.4f,
                back.a + (to.a - back.a) * 0.4f};
    }
    bg->color = back;

    gridMat->SetColor(PropAmbient, light);
    haze->color = {light.r, light.g, light.b, 0.26f};

    // Writes the whole wall once, because Frame refreshes only the visible rows.
    WriteGrid(0, rows - 1);
    if (PostFx::I) PostFx::I->overdrive = 0;
    // A battle begun after this frame's Update still shows its whole wall in this frame.
    lastScroll = b.scroll;
    DrawGridRuns();
    SetGridValues();
}

void BattleView::End() {
    driver.reset();
    B = nullptr;
    externalStep = false;
    // With no battle the screen stands on the camera's clear colour (the boot screen's logo).
    ShowScenery(false);
    // Only the grid is emptied here; the other batches follow in the next Frame, which finds no
    // battle.
    if (grid) {
        grid->Clear();
        grid->Apply();
    }
    for (SpriteRenderer* icon : gateIcons) icon->GetNode()->SetActive(false);
}

void BattleView::OnDestroy() {
    Asset::Destroy(gridTex);
    gridTex = nullptr;
}

void BattleView::Ring(Vec2 pos, float r0, float r1, float dur, Color32 c, bool locked) {
    pulses.push_back({pos, r0, r1, 0, dur, c, true, locked});
}

void BattleView::Flash(Vec2 pos, float r0, float r1, float dur, Color32 c, bool locked) {
    pulses.push_back({pos, r0, r1, 0, dur, c, false, locked});
}

// One random r sets angle, speed, life and size together, so faster sparks also last longer and
// are larger. At r = 0.5 the angle is half a turn, and speed, life and size are 0.625, 0.75 and
// 0.9 of what was asked.
void BattleView::Burst(Vec2 pos, int n, float speed, Color32 c, float life, float size) {
    for (int i = 0; i < n; i++) {
        const auto r = static_cast<float>(rng.NextDouble());
        const float a = r * 6.2832f;
        const float s = (0.25f + 0.75f * r) * speed;
        sparks.Emit(pos, {Cos(a) * s, Sin(a) * s}, (0.5f + 0.5f * r) * life, (0.6f + 0.6f * r) * size, c, 6, 2.2f, 0);
    }
}

void BattleView::Sound(std::string_view name, float pitch, float volume, float gap) {
    if (!Quiet) Sfx::Play(name, pitch, volume, gap);
}

float BattleView::R(float a, float b) { return a + (b - a) * static_cast<float>(rng.NextDouble()); }

int BattleView::Quads() const {
    return glowBack->quads + squares->quads + bullets->quads + beams->quads + rings->quads + glow->quads;
}

BattleView::Stats BattleView::Inspect() const {
    return {px,      *gridMat, *grid,     *glowBack, *squares, *bullets, *beams,  *rings,
            *glow,   debris,   sparks,    *bg,       *haze,    gateIcons, barrels, pulses,
            pillars, muzzle,   frozen,    recoil,    deflectSound, caliberFlash, wingFlash};
}

// Needs a battle. The fades run at fixed rates: frozen takes 0.25 s of unscaled time, so it still
// moves while game time is slowed or stopped; phaseOut takes 1/6 s and blink 0.2 s of game time.
void BattleView::SetGridValues() {
    const float u = Time::UnscaledDeltaTime(), dt = Time::DeltaTime();
    frozen = MoveTowards(frozen, B->freeze > 0 ? 1.0f : 0.0f, 4 * u);
    gridMat->SetFloat(PropFrozen, frozen);
    gridMat->SetFloat(PropT, Time::TimeSinceStart());
    // The second bound is one past the last boss row: rows 4 to 6 are passed as 4 and 7.
    gridMat->SetVector(PropBossRows, {static_cast<float>(B->BossRow0()), static_cast<float>(B->BossRow1() + 1), 0, 0});
    gridMat->SetFloat(PropBossShift, B->boss.bossShift);
    phaseOut = MoveTowards(phaseOut, B->PhaseOut() ? 1.0f : 0.0f, 6 * dt);
    gridMat->SetFloat(PropPhaseOut, phaseOut);
    blink = MoveTowards(blink, B->boss.bossBlink ? 1.0f : 0.0f, 5 * dt);
    gridMat->SetFloat(PropBlink, blink);
    gridMat->SetFloat(PropCalm, settings.reduceFlashing ? 1.0f : 0.0f);
    gridMat->SetFloat(PropCues, settings.vision != ColourVision::Standard ? 1.0f : 0.0f);
}

void BattleView::Frame() {
    if (!B) {
        ShowScenery(false);
        for (QuadBatch* q : {grid.get(), glowBack.get(), squares.get(), bullets.get(), beams.get(), rings.get(), glow.get()}) {
            q->Clear();
            q->Apply();
        }
        return;
    }
    const float dt = Time::DeltaTime();
    // The budgets count this frame's events, which the driver hands over after the step.
    debrisBudget = DebrisPerFrame;
    hitBudget = HitsPerFrame;
    if (!externalStep) {
        // With AutoAim the driver picks the target and it is copied back after the step, so a
        // switch to manual aim carries on from the same point. A frame in which no time passes
        // leaves AimTarget alone.
        driver->aimMode = AutoAim ? BattleDriver::AimMode::Auto : BattleDriver::AimMode::Target;
        if (!AutoAim) driver->aimTarget = AimTarget;
        driver->fixedStep = settings.battleStep;
        driver->Frame(dt, [this](const Fx& f) { Handle(f); });
        if (AutoAim && dt > 0) AimTarget = driver->aimTarget;
    }

    // An empty range, with the last row below the first, skips the write.
    if (B->LastVisibleRow() >= B->FirstVisibleRow()) WriteGrid(B->FirstVisibleRow(), B->LastVisibleRow());
    DrawGridRuns();
    SetGridValues();
    if (PostFx* fx = PostFx::I)
        fx->overdrive = MoveTowards(fx->overdrive, B->overdrive > 0 ? 1.0f : 0.0f, 4 * Time::UnscaledDeltaTime());

    // The scroll since the previous frame, taken before lastScroll moves on; Begin sets lastScroll
    // so that a battle starting part-way up does not count as one big jump.
    const float scrolled = B->scroll - lastScroll;
    lastScroll = B->scroll;
    Draw(dt, scrolled);
}

}  // namespace lumo
