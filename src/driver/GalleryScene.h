#pragma once
// The look-at-everything scene shown by the game until the battle view exists, and rendered
// headless by `lumo-assets shot`.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/ScreenFit.h"
#include "engine/core/Component.h"
#include "shared/Color.h"
#include "shared/Random.h"
#include "shared/Vec2.h"
#include "view/Particles.h"
#include "view/QuadBatch.h"

namespace lumo {
class Camera;
class Material;
class Node;
class SpriteRenderer;
}  // namespace lumo

namespace lumo::Gallery {

// The game's own view: 36 units wide, never wider than the game shows.
constexpr float ViewWidth = ScreenFit::ViewWidth;
constexpr float MaxAspect = ScreenFit::MaxAspect;

Color Hue(float h);

class GalleryScene : public Component {
public:
    Camera* cam = nullptr;
    float viewHeight = 78;
    std::unique_ptr<QuadBatch> glow;
    std::unique_ptr<QuadBatch> squares;
    Particles sparks{2600};
    Particles debris{2600};
    Random rng{3};
    SpriteRenderer* background = nullptr;
    std::vector<Node*> layoutNodes;
    int lastW = 0, lastH = 0;
    int clipIndex = 0;
    Material* shapeMat = nullptr;
    struct Target {
        Vec2 pos;
        float radius;
        int action;  // 0..5: the shapes' effects; 100 + i: icon i's sound
    };
    std::vector<Target> targets;

    static constexpr std::array<const char*, 21> Clips = {
        "click", "shoot", "hit", "break", "boom", "bigboom", "zap", "laser", "missile", "power", "hurt",
        "lose", "win", "overdrive", "emp", "freeze", "coin", "deny", "alarm", "star", "combo"};

    void Burst(Vec2 p, int sparksN, int debrisN);

    Node* Label(const std::string& text, Vec2 at, float size, Color c, int order);

    void Awake() override;

    // Places everything for the current view height (on start and after a resize).
    void Layout();

    // Keeps the view exactly 36 units wide, with side bars beyond the widest aspect.
    void FitCamera();

    // The shapes' effects, in shape order: flash, kick, shake, hit-stop, slow motion, next sound.
    void Effect(int action);

    void PlayNext();

    void Update() override;};

// Builds the gallery under a persistent root: camera with the screen feel, audio, the scene.
GalleryScene* Build();

}  // namespace lumo::Gallery
