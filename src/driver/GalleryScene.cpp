/*
 * Shows the generated icons and shapes, the particles, the screen effects and the sounds on one
 * interactive page. A change of window size refits the camera and rebuilds the page, which also
 * refills the list of tap targets. Taps and keys are turned into effects, sounds and bursts, and
 * the two particle pools are then advanced and written into their quad batches. The camera must be
 * assigned before the first fit, and the background and shape material must exist before the first
 * layout.
 */
#include "driver/GalleryScene.h"

#include <algorithm>
#include <cmath>

#include "app/SceneRoot.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/TextRenderer.h"
#include "shared/Random.h"
#include "view/Particles.h"
#include "view/PostFx.h"
#include "view/QuadBatch.h"
#include "view/Sfx.h"
#include "view/TexGen.h"

namespace lumo::Gallery {

// Fully saturated colour for a hue in 0..1, made of three clamped ramps. Hue 0 gives red (1, 0,
// 0), 1/3 gives green and 0.5 gives cyan (0, 1, 1); 1 is red again, so the wheel closes.
Color Hue(float h) {
    const float r = Clamp01(std::abs(h * 6 - 3) - 1);
    const float g = Clamp01(2 - std::abs(h * 6 - 2));
    const float b = Clamp01(2 - std::abs(h * 6 - 4));
    return {r, g, b, 1};
}

void GalleryScene::Burst(Vec2 p, int sparksN, int debrisN) {
    const float hue = static_cast<float>(rng.NextDouble());
    for (int i = 0; i < sparksN; ++i) {
        const float a = static_cast<float>(rng.NextDouble() * 6.283185307179586);
        const float s = 6 + static_cast<float>(rng.NextDouble()) * 18;
        // fmod wraps the hue, so 0.95 + 0.1 becomes 0.05 instead of leaving the 0..1 range.
        const Color c = Hue(std::fmod(hue + static_cast<float>(rng.NextDouble()) * 0.15f, 1.0f));
        sparks.Emit(p, {std::sin(a) * s, std::cos(a) * s}, 0.5f + static_cast<float>(rng.NextDouble()) * 0.7f,
                    0.5f + static_cast<float>(rng.NextDouble()) * 0.9f, c.ToBytes(), 9, 1.6f, 0);
    }
    for (int i = 0; i < debrisN; ++i) {
        const float a = static_cast<float>(rng.NextDouble() * 6.283185307179586);
        const float s = 4 + static_cast<float>(rng.NextDouble()) * 10;
        const Color c = Hue(hue);
        // The added 6 throws the debris upwards on the whole, unlike the evenly spread sparks. The
        // last argument falls between -6 and 6, so pieces differ in sign as well as size.
        debris.Emit(p, {std::sin(a) * s, std::cos(a) * s + 6}, 0.8f + static_cast<float>(rng.NextDouble()) * 0.6f,
                    0.7f + static_cast<float>(rng.NextDouble()) * 0.6f, c.ToBytes(), 22, 0.5f,
                    static_cast<float>(rng.NextDouble()) * 12 - 6);
    }
}

// The caller must add the returned node to layoutNodes, or the next Layout will leave it behind
// under the new page.
Node* GalleryScene::Label(const std::string& text, Vec2 at, float size, Color c, int order) {
    Node* n = Node::Create("Label " + text, GetNode());
    n->localPosition = {at.x, at.y, 0};
    auto* t = n->AddComponent<TextRenderer>();
    t->text = text;
    t->size = size;
    t->color = c;
    t->sortingOrder = order;
    return n;
}

void GalleryScene::Awake() {
    Material* addGlow = Material::Create("Shaders/LumoAdd", "GalleryGlow");
    addGlow->SetMainTexture(TexGen::Dot());
    Material* addSquare = Material::Create("Shaders/LumoAdd", "GallerySquares");
    addSquare->SetMainTexture(TexGen::Square());
    squares = std::make_unique<QuadBatch>("Squares", GetNode(), addSquare, 5);
    glow = std::make_unique<QuadBatch>("Glow", GetNode(), addGlow, 16);
    auto* bg = Node::Create("Background", GetNode())->AddComponent<SpriteRenderer>();
    bg->SetSprite(TexGen::SpriteOf(TexGen::Skyline(), 0));
    bg->sortingOrder = -100;
    background = bg;
    shapeMat = Material::Create("Shaders/LumoAdd", "GalleryShapes");
}

// Rebuilds the page for the current viewHeight. The nodes of the last layout are destroyed and the
// targets cleared together, so no tap can hit something that has moved. The background is not in
// that list: it is kept, moved and rescaled.
void GalleryScene::Layout() {
    for (Node* n : layoutNodes) Scene::Destroy(n);
    layoutNodes.clear();
    targets.clear();
    const float H = viewHeight;
    Node* bgNode = background->GetNode();
    const Vec2 bgSize = background->GetSprite() ? background->GetSprite()->Size() : Vec2{1, 1};
    // The larger ratio makes the picture cover the view: with ratios 1.0 for width and 1.2 for
    // height it uses 1.2 and spills over the sides rather than leaving gaps.
    const float s = std::max(ViewWidth / bgSize.x, H / bgSize.y);
    bgNode->localPosition = {18, H / 2, 0};
    bgNode->localScale = {s, s, 1};

    Node* title = Label("LUMO VELDRIX", {18, H - 4.2f}, 2.6f, {0.4f, 0.95f, 1, 1}, 20);
    auto* titleText = title->GetComponent<TextRenderer>();
    titleText->bold = true;
    titleText->italic = true;
    titleText->characterSpacing = 0.06f;
    layoutNodes.push_back(title);
    const std::vector<std::string> icons = TexGen::IconNames();
    const int cols = 5;
    const float cell = ViewWidth / cols;
    const float top = H - 9.5f;
    // The integer division rounds the row count up: 12 icons in 5 columns give 16 / 5 = 3 rows.
    // The rows share the height left after 34 units for the title and the shapes, at most 6.6
    // each; 6 rows at H = 64 get 5 units apiece.
    const float rowStep = std::min(6.6f, (H - 34) / static_cast<float>((icons.size() + cols - 1) / cols));
    for (size_t i = 0; i < icons.size(); ++i) {
        const float x = cell * (static_cast<float>(i % cols) + 0.5f);
        const float y = top - rowStep * static_cast<float>(i / cols);
        Node* n = Node::Create("Icon " + icons[i], GetNode());
        n->localPosition = {x, y, 0};
        // Scales with the row so the label still fits beneath: a row step of 5 gives icons of 3.1
        // units.
        const float size = std::min(4.2f, rowStep * 0.62f);
        n->localScale = {size, size, 1};
        auto* r = n->AddComponent<SpriteRenderer>();
        r->SetSprite(TexGen::Icon(icons[i]));
        r->color = Hue(static_cast<float>(i) / static_cast<float>(icons.size()));
        r->sortingOrder = 2;
        layoutNodes.push_back(n);
        layoutNodes.push_back(Label(icons[i], {x, y - size * 0.5f - 1.25f}, 1.15f, {0.85f, 0.9f, 1, 1}, 20));
        // Actions from 100 up mark icons and carry the icon's index; the shapes below use their
        // plain index. Update tells the two apart by this number.
        targets.push_back({{x, y}, size * 0.5f, 100 + static_cast<int>(i)});
    }
    const auto shapes = TexGen::Shapes();
    const float shapeY = 11.5f;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const float x = ViewWidth / 6 * (static_cast<float>(i) + 0.5f);
        Node* n = Node::Create(std::string("Shape ") + std::string(shapes[i].key), GetNode());
        n->localPosition = {x, shapeY, 0};
        auto* r = n->AddComponent<SpriteRenderer>();
        Sprite* sp = TexGen::SpriteOf(TexGen::Make(std::string(shapes[i].key), shapes[i].w, shapes[i].h,
                                                   [&](float u, float v) { return shapes[i].pixel(u, v); }, false),
                                      0);
        r->SetSprite(sp);
        // Tall shapes (streak, beam) fit the same 4.6-unit box as the square ones.
        const float k = 4.6f / std::max(sp->Size().x, sp->Size().y);
        n->localScale = {k, k, 1};
        r->SetMaterial(shapeMat);
        r->color = Hue(0.08f + static_cast<float>(i) * 0.16f);
        r->sortingOrder = 3;
        layoutNodes.push_back(n);
        layoutNodes.push_back(Label(std::string(shapes[i].key), {x, shapeY - 4.3f}, 1.15f, {0.85f, 0.9f, 1, 1}, 20));
        // The radius is a little more than half of the 4.6-unit box. The index doubles as the
        // action number given to Effect.
        targets.push_back({{x, shapeY}, 2.4f, static_cast<int>(i)});
    }
    layoutNodes.push_back(Label("tap shapes: flash kick shake hit-stop slow-mo sound", {18, 3.2f}, 0.95f,
                                {0.7f, 0.75f, 0.9f, 1}, 20));
    layoutNodes.push_back(Label("icons: sounds   elsewhere: burst   keys F K S H M, space", {18, 1.6f}, 0.95f,
                                {0.7f, 0.75f, 0.9f, 1}, 20));
}

void GalleryScene::FitCamera() {
    const int w = Graphics::ScreenWidth(), h = Graphics::ScreenHeight();
    // Returns early while the size is unchanged, so the page is not rebuilt every frame.
    if (w == lastW && h == lastH) return;
    lastW = w;
    lastH = h;
    // The height is raised to at least 1 so that a window of zero height doesn't divide by zero.
    float a = static_cast<float>(w) / static_cast<float>(std::max(1, h));
    cam->rect = {0, 0, 1, 1};
    if (a > MaxAspect) {
        // A window that is too wide gets a centred strip: at twice MaxAspect the strip starts at
        // 0.25 and is 0.5 wide. The aspect is then capped to match the strip.
        cam->rect = {(1 - MaxAspect / a) / 2, 0, MaxAspect / a, 1};
        a = MaxAspect;
    }
    // Keeps 36 units visible across at any aspect: the half height is 18 / a, so an aspect of 0.5
    // gives 36 and a viewHeight of 72.
    cam->orthographicSize = 18 / a;
    viewHeight = 2 * cam->orthographicSize;
    if (PostFx::I) PostFx::I->SetHome({18, cam->orthographicSize, -10});
    Layout();
}

// The null checks cover just the screen effect, so the sound plays without PostFx too. Numbers
// outside 0..4, such as a sixth shape's 5, step through the clips.
void GalleryScene::Effect(int action) {
    PostFx* fx = PostFx::I;
    switch (action) {
        case 0: if (fx) fx->Flash({1, 0.9f, 0.6f, 1}, 0.8f); Sfx::Play("power"); break;
        case 1: if (fx) fx->Kick(0.012f); Sfx::Play("zap"); break;
        case 2: if (fx) fx->Shake(0.8f); Sfx::Play("bigboom"); break;
        case 3: if (fx) fx->HitStop(0.25f); Sfx::Play("hit"); break;
        case 4: if (fx) fx->SlowMo(0.3f, 1.5f); Sfx::Play("freeze"); break;
        default: PlayNext(); break;
    }
}

void GalleryScene::PlayNext() {
    Sfx::Play(Clips[static_cast<size_t>(clipIndex)]);
    // Wraps to the first clip after the last, so repeated presses go through the whole list.
    clipIndex = (clipIndex + 1) % static_cast<int>(Clips.size());
}

void GalleryScene::Update() {
    FitCamera();
    PostFx* fx = PostFx::I;
    for (const PointerEvent& e : Input::PointerEvents()) {
        if (e.phase != PointerPhase::Down) continue;
        const Vec2 p = cam->ScreenToWorld(e.screen);
        const Target* hit = nullptr;
        // The loop doesn't stop at a match, so where targets overlap the later one wins.
        for (const Target& t : targets)
            if (Vec2::Distance(p, t.pos) <= t.radius) hit = &t;
        if (hit && hit->action >= 100) {
            // The modulo keeps the index valid when there are more icons than clips; the extra
            // icons reuse clips from the start.
            Sfx::Play(Clips[static_cast<size_t>(hit->action - 100) % Clips.size()]);
            Burst(hit->pos, 24, 0);
        } else if (hit) {
            Effect(hit->action);
        } else {
            Burst(p, 60, 18);
            Sfx::Play("boom", 1, 1, 0.05f);
            if (fx) {
                fx->Shake(0.35f);
                fx->Kick(0.004f);
            }
        }
    }
    if (Input::GetKeyDown(Key::F)) Effect(0);
    if (Input::GetKeyDown(Key::K)) Effect(1);
    if (Input::GetKeyDown(Key::S)) Effect(2);
    if (Input::GetKeyDown(Key::H)) Effect(3);
    if (Input::GetKeyDown(Key::M)) Effect(4);
    if (Input::GetKeyDown(Key::Space)) Effect(5);
    // Key 1 plays clip 0 and key 9 clip 8. This relies on the digit keys having consecutive values
    // and on Clips holding at least nine entries.
    for (int k = 1; k <= 9; ++k)
        if (Input::GetKeyDown(static_cast<Key>(static_cast<int>(Key::Num0) + k)))
            Sfx::Play(Clips[static_cast<size_t>(k - 1)]);
    if (Input::GetKeyDown(Key::Escape)) Application::Quit();

    const float dt = Time::DeltaTime();
    // The batches are refilled from the live particles each frame: cleared first, applied after
    // both updates. Input was handled above, so a new burst is already in this frame's update.
    glow->Clear();
    squares->Clear();
    sparks.Update(dt, *glow, false);
    debris.Update(dt, *squares, true);
    glow->Apply();
    squares->Apply();
}

GalleryScene* Build() {
    Node* root = Node::Create("[App]");
    SceneRoot::Options scene;
    scene.background = {0.02f, 0.02f, 0.06f, 1};
    scene.postFx = true;
    Camera* cam = SceneRoot::Build(root, scene).cam;
    Sfx::Init(root);
    Node* stage = Node::Create("Gallery", root);
    auto* g = stage->AddComponent<GalleryScene>();
    // FitCamera reads cam and runs the first Layout, so the camera is set before it and the page
    // is complete when Build returns.
    g->cam = cam;
    g->FitCamera();
    return g;
}

}  // namespace lumo::Gallery
