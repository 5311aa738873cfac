#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/Balance.h"
#include "battle/BattleDriver.h"
#include "battle/Fx.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "shared/Color.h"
#include "shared/Random.h"
#include "shared/Vec2.h"
#include "view/Particles.h"
#include "view/QuadBatch.h"
#include "view/ViewSettings.h"
#include "view/battle/Pillar.h"
#include "view/battle/Pulse.h"

namespace lumo {

class Camera;
class Material;
class Node;
class Slab;
class Sprite;
class SpriteRenderer;
class Texture;

// The world renderer of a battle and its clock: one long-lived component on "Stage". Its owner
// calls Frame once a frame at its place in the frame's order (the application root, the dev
// battle); while a battle is attached that steps it (aim easing, the 0.05 s step cap), turns each effect
// event into rings, flashes, particles, camera calls and sounds, forwards it to OnFx and redraws
// the frame: the wall as one texture through "Shaders/LumoGrid", everything that moves as quads
// in six additive batches. It reads the battle and changes only what a frame step changes (the
// aim, the step, the drained events, and ViewTop on Begin).
//
// Ownership: the view owns its batches, pools, grid texture and sprites; the caller owns the
// battle and must call End (or Begin with another) before destroying it. Nothing allocates per
// frame once the largest frame has been seen (pools, batches and pulse lists keep their storage).
// Random numbers for effects come from the view's own generator (seed 3), so a fixed sequence of
// frames draws the same picture; the turret's sparks use the engine's global random value.
class BattleView : public Component {
public:
    static constexpr int C = Balance::Cols;
    static constexpr float HousingTall = 5.7f;
    static constexpr int ShieldedKind = 15;
    static constexpr int PoolCapacity = 2600;
    // Room in every batch for the effects besides its particle pool or bullets.
    static constexpr int OtherQuads = 1024;
    static constexpr int HitsPerFrame = 40;
    static constexpr int DebrisPerFrame = 110;

    // A new object "Stage" under parent with the view on it, built for camera, whose orthographic
    // size must be final (the view is 36 units wide).
    static BattleView* Create(Node* parent, Camera* camera);

    // How a battle is attached: every step recorded to `recorder` (it must outlive the battle's
    // attachment), or stepped by another (`externalStep`: a replay being watched, whose events the
    // stepper hands to Handle; the battle keeps its ViewTop and Frame only draws).
    struct Attach {
        ReplayWriter* recorder = nullptr;
        bool externalStep = false;
    };
    // Attaches a battle (replacing any attached one) and prepares the stage for its level.
    // Set Quiet, AutoAim and OnFx first.
    void Begin(Battle& battle, Attach how);
    void Begin(Battle& battle);
    // Detaches the battle: the grid and the gate icons are hidden; the view draws nothing.
    void End();

    const Battle* B = nullptr;
    std::function<void(const Fx&)> OnFx;
    bool Quiet = false;
    Vec2 AimTarget;
    bool AutoAim = false;
    float ViewHeight = 0;
    // The player's screen options; with reduceFlashing, pulses wider than CalmRadius spread the
    // light of one that size, pillars burn at CalmPillar of their strength and nothing strobes.
    ViewSettings settings;
    static constexpr float CalmRadius = 5;
    static constexpr float CalmPillar = 0.3f;
    // The fastest a pulsing element may swing, in radians per second: under 3 Hz when calm.
    float StrobeLimit() const { return settings.reduceFlashing ? 18.0f : 1e9f; }

    // Effects, for the screens too.
    void Ring(Vec2 pos, float r0, float r1, float dur, Color32 c, bool locked = false);
    void Flash(Vec2 pos, float r0, float r1, float dur, Color32 c, bool locked = false);
    void Burst(Vec2 pos, int n, float speed, Color32 c, float life, float size);
    void Sound(std::string_view name, float pitch, float volume, float gap);
    float R(float a, float b);
    SpriteRenderer* NewSprite(const std::string& name, Sprite* sprite, int order);

    // One event's effects, then OnFx: a row of the effect table (BattleViewFx.cpp) per FxType.
    void Handle(const Fx& f);
    // Re-encodes rows lo..hi into the pixel buffer and uploads the grid texture once.
    void WriteGrid(int lo, int hi);
    // The inner points jitter from jitter's numbers, the view's generator when it is null.
    void Jagged(Vec2 a, Vec2 b, float width, Color32 wide, float coreWidth, Color32 core, Random* jitter = nullptr);
    void Draw(float dt, float scrolled);
    void DrawPlayer(float dt, bool od);
    void DrawGates(float y0);

    // The eleven tint colours (shared/Palette.h) as the current colour vision option shows them.
    static const std::array<Color32, 11>& Palette();
    static const std::array<Color32, 11>& Palette(ColourVision v);
    // Which palette Palette() and Tint() give; one for the whole game.
    static void UseVision(ColourVision v);
    static ColourVision Vision();
    // Every two tints of a palette differ at least this much (CIE76) for the eye it is made for:
    // as much as the game's closest tints (yellow and gold, 17.7) do for the standard eye.
    static constexpr float MinVisionDeltaE = 17;
    static const std::array<Color, 20>& ChapterLight();
    // The chapter light's index for a level's chapter: 0 for a negative one, at most 19.
    static int ChapterIndex(int chapter);
    static Color32 Tint(int tint, uint8_t a = 255);
    static Color32 Mix(Color32 c, float white, uint8_t a = 255);

    // Quads in the six batches this frame.
    int Quads() const;

    // This frame's step of the attached battle with the scaled frame time, its events handed on,
    // then the redraw; without a battle, empty batches.
    void Frame();

    // The drawing state, read-only, for tests and tools. References stay valid while the view
    // lives; the numbers are this moment's.
    struct Stats {
        const std::vector<Color32>& px;
        const Material& gridMat;
        const QuadBatch &grid, &glowBack, &squares, &bullets, &beams, &rings, &glow;
        const Particles &debris, &sparks;
        const SpriteRenderer &bg, &haze;
        const std::vector<SpriteRenderer*>& gateIcons;
        const std::array<SpriteRenderer*, 8>& barrels;
        const std::vector<Pulse>& pulses;
        const std::vector<Pillar>& pillars;
        float muzzle, frozen, recoil, deflectSound, caliberFlash, wingFlash;
    };
    Stats Inspect() const;

    void OnDestroy() override;

private:
    // The benchmarks keep both particle pools full through this (bench/game).
    friend struct BattleViewLoad;
    struct FxEvent;
    struct FxTable;

    void Build();
    void ShowBackground(Sprite* s);
    void ShowScenery(bool on);
    void SetGridValues();
    // The grid pixel of cell i as WriteGrid encodes it.
    Color32 GridPixel(int i) const;
    void DrawGridRuns();
    void DrawBullets();
    void DrawBolts(float y0);
    void DrawLasers(float dt);
    void DrawMissiles(float dt);
    void DrawSpikes(float dt);
    void DrawPillars(float u);
    void DrawPulses(float u, float scrolled);
    void DrawCore(const Slab& s, float cx, float cy, float t);
    // A fresh random number in [0, 1) from rng, for the effects.
    float R01() { return static_cast<float>(rng.NextDouble()); }

    // The rows of the effect table that need code.
    void HitFx(const FxEvent& e);
    void DebrisFx(const FxEvent& e);
    void GateBreakFx(const FxEvent& e);
    void CoinFx(const FxEvent& e);
    void MuzzleFx(const FxEvent& e);
    void ComboFx(const FxEvent& e);
    void SpikeSpawnFx(const FxEvent& e);
    void WarnFx(const FxEvent& e);
    void DeflectFx(const FxEvent& e);
    void EggFx(const FxEvent& e);

    Camera* cam = nullptr;
    Texture* gridTex = nullptr;
    std::vector<Color32> px;
    Material* gridMat = nullptr;
    // The wall's cells as runs of occupied cells, drawn through gridMat.
    std::unique_ptr<QuadBatch> grid;
    std::unique_ptr<QuadBatch> glowBack, squares, bullets, beams, rings, glow;
    Particles debris{PoolCapacity};
    Particles sparks{PoolCapacity};
    SpriteRenderer* bg = nullptr;
    SpriteRenderer* player = nullptr;
    SpriteRenderer* haze = nullptr;
    Sprite* bgSprite = nullptr;
    std::vector<SpriteRenderer*> gateIcons;
    std::vector<Pulse> pulses;
    std::vector<Pillar> pillars;
    float muzzle = 0, frozen = 0, recoil = 0, lastScroll = 0, phaseOut = 0, blink = 0, deflectSound = 0,
          caliberFlash = 0, wingFlash = 0;
    int debrisBudget = DebrisPerFrame, hitBudget = HitsPerFrame;
    Random rng{3};
    std::array<Sprite*, 3> housingArt{};
    Sprite* barrelArt = nullptr;
    std::array<SpriteRenderer*, 8> barrels{};
    // Steps the attached battle: the only way the view changes it.
    std::optional<BattleDriver> driver;
    bool externalStep = false;
    std::array<AssetRef<Sprite>, 10> iconSprites{};  // by gate type, fetched once
    float time = 0;            // the engine's scaled time since start, for this frame's drawing
};

}  // namespace lumo
