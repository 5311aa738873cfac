/*
 * Renders small scenes into a 64 x 64 offscreen target and compares the pixels read back with
 * values worked out by hand. Helpers build a camera, tinted squares and an additive quad in world
 * units that match pixels; a test then calls Graphics::RenderFrame, reads the target through ctx
 * and checks points, frame counters or both. One parameterised test covers when a frame may be
 * skipped, and a second fixture counts draws on the null backend. Scene, assets and graphics
 * settings are static state shared by the tests, so fixtures destroy the first two, and tests that
 * alter the world scale set it back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "OffscreenSuite.h"
#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/host/offscreen/OffscreenContext.h"

namespace lumo {
namespace {

// The target's size in pixels and, through PixelCamera, the visible world in units. Both divide by
// 4, which the quarter-scale test needs for a world of exactly 16 x 16.
constexpr int W = 64;
constexpr int H = 64;

// Opaque white leaves the tint or vertex colour as the only source of colour. The 16 entries fill
// the 4 x 4 texels.
Texture* WhiteTexture() {
    Texture* t = Texture::Create(4, 4, FilterMode::Point, "white");
    std::vector<Color32> px(16, Color32{255, 255, 255, 255});
    t->SetPixels32(px);
    t->Apply();
    return t;
}

// One world unit per pixel, origin at the bottom-left corner of the target.
Camera* PixelCamera(Color clear) {
    // A half height of 32 around a centre at y = 32 shows world y from 0 to 64 on 64 rows, and the
    // square target does the same for x. The z of -10 keeps the camera off the z = 0 plane where
    // the renderers lie.
    Node* n = Node::Create("Main Camera");
    n->localPosition = {W / 2.0f, H / 2.0f, -10};
    auto* cam = n->AddComponent<Camera>();
    cam->orthographicSize = H / 2.0f;
    cam->backgroundColor = clear;
    return cam;
}

// Four texels at 4 pixels per unit make a sprite one unit wide, so the node's scale is the edge
// length. The centred pivot puts half of it on either side: centre 16 with edge 16 covers 8 to 24.
SpriteRenderer* Square(const char* name, Vec2 centre, float edge, Color c, int order) {
    Node* n = Node::Create(name);
    n->localPosition = {centre.x, centre.y, 0};
    n->localScale = {edge, edge, 1};
    auto* r = n->AddComponent<SpriteRenderer>();
    Texture* t = WhiteTexture();
    r->SetSprite(Sprite::Create(t, {0, 0, 4, 4}, {0.5f, 0.5f}, 4));
    r->color = c;
    r->sortingOrder = order;
    return r;
}

// The node keeps its default transform, so the corners are given directly in world units, which
// are pixels under PixelCamera.
MeshRenderer* AdditiveQuad(float x0, float y0, float x1, float y1, Color32 c) {
    Mesh* m = Mesh::Create("quad");
    const Vec3 v[] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    const Vec2 uv[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const Color32 col[] = {c, c, c, c};
    // Two triangles share the diagonal from corner 0 to corner 2; the vertices, UVs and colours
    // above all follow the same corner order.
    const uint32_t idx[] = {0, 1, 2, 0, 2, 3};
    m->SetVertices(v);
    m->SetUVs(uv);
    m->SetColors(col);
    m->SetTriangles(idx);
    Material* mat = Material::Create("Shaders/LumoAdd");
    // The colour checks in the tests count on additive blending, so a material that came back with
    // another shader is reported here first.
    EXPECT_EQ(mat->GetShader()->Name(), "Shaders/LumoAdd");
    mat->SetMainTexture(WhiteTexture());
    auto* r = Node::Create("Additive")->AddComponent<MeshRenderer>();
    r->SetMesh(m);
    r->SetMaterial(mat);
    return r;
}

// Nodes and assets outlive a test body, so this fixture removes both after each test; a left-over
// camera or square would otherwise draw into the next test's frame.
class HeadlessRenderTest : public OffscreenSuite<W, H> {
protected:
    void TearDown() override {
        // Renderers refer to meshes, sprites and materials, so the nodes go before the assets they
        // use.
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
    }
    // Rows run bottom-up like the world: the square centred on y = 48 is read at row 48. There is
    // no range check, so x and y must lie inside the target and px must hold all of it.
    static Color32 At(const std::vector<Color32>& px, int x, int y) {
        return px[static_cast<size_t>(y) * W + static_cast<size_t>(x)];
    }
};

// The renderers stand apart except where green overlaps red, so a wrong colour at a sampled point
// leads to one renderer or to the clear.
TEST_F(HeadlessRenderTest, DrawsAKnownSceneWithSortOrderAndAdditiveBlending) {
    PixelCamera({0, 0, 1, 1});
    Square("Red", {16, 16}, 16, {1, 0, 0, 1}, 1);
    Square("Green", {24, 16}, 8, {0, 1, 0, 1}, 5);  // drawn later: on top of the red
    Square("HalfWhite", {16, 48}, 8, {1, 1, 1, 0.5f}, 0);
    AdditiveQuad(40, 40, 56, 56, {0, 255, 0, 255});
    Graphics::RenderFrame();
    const auto px = ctx->ReadPixels();
    // Fatal, because At would read past the end of a shorter vector.
    ASSERT_EQ(px.size(), static_cast<size_t>(W * H));
    EXPECT_EQ(At(px, 2, 2), (Color32{0, 0, 255, 255})) << "cleared to the camera colour";
    EXPECT_EQ(At(px, 10, 16), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(px, 25, 16), (Color32{0, 255, 0, 255})) << "higher sort order draws on top";
    // White at half alpha over blue gives red 0.5 x 255 = 127.5, which may round either way, hence
    // the tolerance. Blue stays at 255 because both layers have it full.
    const Color32 half = At(px, 16, 48);
    EXPECT_NEAR(half.r, 128, 1);
    EXPECT_NEAR(half.b, 255, 1);
    // Blue (0, 0, 255) plus green (0, 255, 0) leaves both channels full; an overwriting quad would
    // drop blue to 0.
    EXPECT_EQ(At(px, 48, 48).g, 255) << "additive green over blue";
    EXPECT_EQ(At(px, 48, 48).b, 255);
    EXPECT_EQ(At(px, 48, 30), (Color32{0, 0, 255, 255}));
    // Exactly the pixels whose centres lie inside the 16-unit square are red: 16 x 16 minus the green overlap.
    int red = 0;
    // Red covers 8 to 24 on both axes; green covers x 20 to 28 and y 12 to 20, hiding a strip of 4
    // x 8. The count is therefore 256 - 32 = 224, and it would be 256 with red on top, so it also
    // proves the sort order.
    for (const Color32& c : px) red += c == Color32{255, 0, 0, 255};
    EXPECT_EQ(red, 16 * 16 - 4 * 8);
    EXPECT_EQ(Graphics::LastFrameStats().drawCalls, 4);
    // Whether this call draws again or keeps the earlier frame, the target must read the same.
    Graphics::RenderFrame();
    EXPECT_EQ(ctx->ReadPixels(), px) << "the same scene gives the same pixels";
}

// Both cameras clear the whole target, so any one pixel shows which of them drew last.
TEST_F(HeadlessRenderTest, CamerasOfEqualDepthDrawInTreeOrderWhateverOrderTheyCameIn) {
    Node* rig = Node::Create("Rig");
    Node* first = Node::Create("First", rig);
    Node* second = Node::Create("Second", rig);
    // The later camera in the tree is made first; it still draws last, so its clear covers all.
    auto* red = PixelCamera({1, 0, 0, 1});
    red->GetNode()->SetParent(second);
    auto* green = PixelCamera({0, 1, 0, 1});
    green->GetNode()->SetParent(first);
    Graphics::RenderFrame();
    EXPECT_EQ(At(ctx->ReadPixels(), 5, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(Camera::Main(), green) << "the first live camera in the tree";
    // With Second in front, red draws first and green covers it. Camera::Main follows the same
    // tree order, so it switches to red.
    second->SetAsFirstSibling();
    Graphics::RenderFrame();
    EXPECT_EQ(At(ctx->ReadPixels(), 5, 5), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(Camera::Main(), red);
    // Green now draws first although it is later in the tree, and red's clear covers it.
    green->depth = -1;  // depth comes before the tree
    Graphics::RenderFrame();
    EXPECT_EQ(At(ctx->ReadPixels(), 5, 5), (Color32{255, 0, 0, 255}));
}

TEST_F(HeadlessRenderTest, PostProcessingReceivesTheFrameAndDrawsTheResult) {
    Camera* cam = PixelCamera({0, 0, 0, 1});
    Square("Red", {32, 32}, 32, {1, 0, 0, 1}, 0);
    // With _Amount at 1 the mix yields 1 - c: red (1, 0, 0) turns to cyan (0, 1, 1) and the black
    // background to white. Blending is off, so the output replaces what the destination held.
    Shader* invert = Shader::FromSource("Test/Invert", R"(@blend off
@vertex
#version 300 es
in vec3 a_position;
in vec2 a_uv;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = u_mvp * vec4(a_position, 1.0); }
@fragment
#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform float _Amount;
out vec4 fragColor;
void main() { vec4 c = texture(_MainTex, v_uv); fragColor = vec4(mix(c.rgb, 1.0 - c.rgb, _Amount), 1.0); }
)");
    ASSERT_NE(invert, nullptr);
    Material* mat = Material::Create(invert);
    mat->SetFloat("_Amount", 1);
    // The hook counts into this local by reference, so frames may be rendered with it only while
    // the test body runs.
    int calls = 0;
    cam->postProcess = [&](RenderTexture* src, RenderTexture* dst) {
        ++calls;
        EXPECT_EQ(src->Width(), W);
        // The detour through a half-size target exercises the pool. It blurs edges at most, and
        // the points checked below lie well inside the square (16 to 48) or well outside it.
        RenderTexture* half = RenderTexture::GetTemporary(W / 2, H / 2);
        Graphics::Blit(src, half);
        Graphics::Blit(half, dst, mat, 0);
        RenderTexture::ReleaseTemporary(half);
    };
    Graphics::RenderFrame();
    const auto px = ctx->ReadPixels();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(At(px, 32, 32), (Color32{0, 255, 255, 255}));
    EXPECT_EQ(At(px, 2, 2), (Color32{255, 255, 255, 255}));
    // The pool hands back the released target instead of making another one.
    const int live = Asset::LiveCount();
    Graphics::RenderFrame();
    EXPECT_EQ(Asset::LiveCount(), live);
}

// Three cameras share one frame: one limited to the right half, one that only clears, and one that
// draws into its own texture.
TEST_F(HeadlessRenderTest, ViewportAndRenderTextureTargets) {
    Camera* cam = PixelCamera({1, 1, 1, 1});
    // As x, y, width and height in fractions of the target this is the right half, columns 32 to
    // 63; column 10 is outside it and column 50 inside.
    cam->rect = {0.5f, 0, 0.5f, 1};
    cam->orthographicSize = H / 2.0f;
    Node* sideNode = Node::Create("Side Bars");
    auto* side = sideNode->AddComponent<Camera>();
    side->backgroundColor = {0, 0, 0, 1};
    // No layer passes the mask, so this camera draws nothing but its clear. Its depth of -1 puts
    // that clear before the main camera's.
    side->cullingMask = 0;
    side->depth = -1;
    RenderTexture* rt = RenderTexture::Create(8, 8);
    Node* offNode = Node::Create("Off");
    auto* off = offNode->AddComponent<Camera>();
    off->targetTexture = rt;
    off->backgroundColor = {0, 1, 0, 1};
    Graphics::RenderFrame();
    const auto px = ctx->ReadPixels();
    EXPECT_EQ(At(px, 10, 10), (Color32{0, 0, 0, 255})) << "the side-bar camera clears everything first";
    EXPECT_EQ(At(px, 50, 10), (Color32{255, 255, 255, 255})) << "the main camera clears only its viewport";
    const auto rtPx = rt->ReadPixels();
    ASSERT_EQ(rtPx.size(), 64u);
    // Index 9 is column 1 of row 1 in the 8 x 8 texture, and the texture shows the third camera's
    // green, not the screen's colours.
    EXPECT_EQ(rtPx[9], (Color32{0, 255, 0, 255}));
}

// After a resize the view narrows; the bars beside it must not keep the last frame's pixels.
TEST_F(HeadlessRenderTest, WhatNoCameraCoversIsClearedEveryFrame) {
    Camera* cam = PixelCamera({1, 1, 1, 1});
    Graphics::RenderFrame();
    // Proves that the bars start out white; black pixels later can then come only from a new
    // clear.
    ASSERT_EQ(At(ctx->ReadPixels(), 5, 5), (Color32{255, 255, 255, 255}));
    // The middle half spans columns 16 to 47, so columns 5 and 59 fall in the bars and column 32
    // in the view.
    cam->rect = {0.25f, 0, 0.5f, 1};
    for (bool post : {false, true}) {
        // Naming std::function in the second arm gives both arms a common type. The empty function
        // means no hook, so the first turn takes the direct path and the second the
        // post-processing path.
        cam->postProcess = post ? [](RenderTexture* src, RenderTexture* dst) { Graphics::Blit(src, dst); }
                                : std::function<void(RenderTexture*, RenderTexture*)>{};
        Graphics::RenderFrame();
        const auto px = ctx->ReadPixels();
        EXPECT_EQ(At(px, 5, 5), (Color32{0, 0, 0, 255})) << "left bar, post " << post;
        EXPECT_EQ(At(px, W - 5, H - 5), (Color32{0, 0, 0, 255})) << "right bar, post " << post;
        EXPECT_EQ(At(px, W / 2, H / 2), (Color32{255, 255, 255, 255})) << "the view, post " << post;
    }
}

// An unchanged frame is not drawn again; each kind of change below must make the next frame draw
// and show the change.
struct RedrawCase {
    // Doubles as the test's name through the generator below, so names must be unique and made of
    // letters, digits and underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; what they change has
    // to be reached through the three arguments.
    void (*change)(Camera& cam, SpriteRenderer& sprite, MeshRenderer& mesh);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RedrawCase. Failures then show the case's name instead of raw bytes.
void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.name; }

class RedrawTest : public HeadlessRenderTest, public ::testing::WithParamInterface<RedrawCase> {};

// Draws once, proves that an untouched scene is skipped, then applies one change. The last check
// compares pixels too, so a case must change something visible.
TEST_P(RedrawTest, OnlyAChangedFrameIsDrawnAgain) {
    Camera* cam = PixelCamera({0, 0, 1, 1});
    SpriteRenderer* sprite = Square("Red", {16, 16}, 16, {1, 0, 0, 1}, 1);
    MeshRenderer* mesh = AdditiveQuad(40, 40, 56, 56, {0, 255, 0, 255});
    Graphics::RenderFrame();
    ASSERT_TRUE(Graphics::LastFrameStats().drawn);
    const auto before = ctx->ReadPixels();
    Graphics::RenderFrame();
    EXPECT_FALSE(Graphics::LastFrameStats().drawn) << "nothing changed";
    EXPECT_EQ(ctx->ReadPixels(), before) << "the target still holds the last frame";
    GetParam().change(*cam, *sprite, *mesh);
    Graphics::RenderFrame();
    EXPECT_TRUE(Graphics::LastFrameStats().drawn);
    EXPECT_NE(ctx->ReadPixels(), before);
}

// The scene before each change is a red square on 8 to 24 and a green additive quad on 40 to 56,
// over blue.
INSTANTIATE_TEST_SUITE_P(
    Changes, RedrawTest,
    ::testing::Values(
        RedrawCase{"node_moves", [](Camera&, SpriteRenderer& s, MeshRenderer&) { s.GetNode()->localPosition.x += 3; }},
        RedrawCase{"sprite_colour", [](Camera&, SpriteRenderer& s, MeshRenderer&) { s.color = {1, 1, 0, 1}; }},
        RedrawCase{"sort_order", [](Camera&, SpriteRenderer& s, MeshRenderer&) {
                       // The sprite overlaps nothing where it starts, so a new order alone would
                       // leave the pixels equal. Moving it to (48, 48) puts it exactly on the
                       // quad's area.
                       s.sortingOrder = -1;
                       s.GetNode()->localPosition = {48, 48, 0};
                   }},
        RedrawCase{"mesh_refilled", [](Camera&, SpriteRenderer&, MeshRenderer& m) {
                       // The mesh object stays the same and only its contents change, with one
                       // colour for each of the four vertices. Magenta added to blue differs from
                       // the cyan seen before.
                       std::vector<Color32> c(4, Color32{255, 0, 255, 255});
                       m.GetMesh()->SetColors(c);
                   }},
        RedrawCase{"material_property", [](Camera&, SpriteRenderer& s, MeshRenderer&) {
                       // The colour is set once the renderer already has the material, so the
                       // frame must take in values set after SetMaterial.
                       Material* mat = Material::Create("Sprites/Default");
                       s.SetMaterial(mat);
                       mat->SetColor("_Color", {0.5f, 0.5f, 0.5f, 1});
                   }},
        RedrawCase{"texture_pixels", [](Camera&, SpriteRenderer& s, MeshRenderer&) {
                       // Sprite and renderer stay as they were; only the texels turn black, which
                       // shows against the blue background.
                       Texture* t = s.GetSprite()->GetTexture();
                       t->SetPixels32(std::vector<Color32>(16, Color32{0, 0, 0, 255}));
                       t->Apply();
                   }},
        RedrawCase{"camera_background", [](Camera& c, SpriteRenderer&, MeshRenderer&) { c.backgroundColor = {1, 1, 1, 1}; }},
        RedrawCase{"camera_moves", [](Camera& c, SpriteRenderer&, MeshRenderer&) { c.GetNode()->localPosition.y += 2; }},
        RedrawCase{"renderer_destroyed", [](Camera&, SpriteRenderer& s, MeshRenderer&) {
                       // Destroy defers the teardown, and Update completes it before the next
                       // frame is rendered.
                       Scene::Destroy(s.GetNode());
                       Scene::Update();
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A post-processing hook is trusted to repeat itself only through its key; frames are also drawn
// on request and at least every MaxUndrawnFrames.
TEST_F(HeadlessRenderTest, PostProcessingKeysInvalidationAndTheUndrawnLimit) {
    Camera* cam = PixelCamera({0, 0, 1, 1});
    int calls = 0;
    cam->postProcess = [&](RenderTexture* src, RenderTexture* dst) {
        ++calls;
        Graphics::Blit(src, dst);
    };
    Graphics::RenderFrame();
    Graphics::RenderFrame();
    EXPECT_EQ(calls, 2) << "without a key every frame draws";
    uint64_t key = 7;
    // Reads the variable by reference, so assigning to key later is enough to report a new key.
    cam->postProcessKey = [&] { return key; };
    Graphics::RenderFrame();
    Graphics::RenderFrame();
    // The first frame with a key still draws, 2 + 1 = 3; the second finds the same key and is
    // skipped.
    EXPECT_EQ(calls, 3);
    key = 8;
    Graphics::RenderFrame();
    EXPECT_EQ(calls, 4) << "a new key draws";
    Graphics::Invalidate();
    Graphics::RenderFrame();
    EXPECT_EQ(calls, 5) << "invalidated";
    RenderTexture* rt = RenderTexture::Create(8, 8);
    Graphics::Blit(nullptr, rt);
    Graphics::RenderFrame();
    EXPECT_EQ(calls, 6) << "a target drawn outside a frame";
    // Nothing changes during the loop, so only the limit makes frames draw: twice in 2 x
    // MaxUndrawnFrames calls, taking the count from 6 to 8.
    for (int i = 0; i < 2 * Graphics::MaxUndrawnFrames; ++i) Graphics::RenderFrame();
    EXPECT_EQ(calls, 8) << "one frame in MaxUndrawnFrames draws regardless";
}

// The panel covers columns 0 to 19 and rows 0 to 9, with its pivot at the origin. Slicing keeps a
// red edge of one pixel and stretches the centre over 18 x 8; plain stretching would make the edge
// 20 / 3, nearly 7 pixels wide, and column 1 red.
TEST_F(HeadlessRenderTest, NineSliceKeepsTheBorderAtItsPixelSize) {
    PixelCamera({0, 0, 0, 1});
    // 3 x 3 texture: red border, green centre; border of one pixel at 1 pixel per unit.
    Texture* t = Texture::Create(3, 3, FilterMode::Point);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) t->SetPixel(x, y, x == 1 && y == 1 ? Color32{0, 255, 0, 255} : Color32{255, 0, 0, 255});
    t->Apply();
    auto* r = Node::Create("Panel")->AddComponent<SpriteRenderer>();
    r->SetSprite(Sprite::Create(t, {0, 0, 3, 3}, {0, 0}, 1, {1, 1, 1, 1}));
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = {20, 10};
    Graphics::RenderFrame();
    const auto px = ctx->ReadPixels();
    EXPECT_EQ(At(px, 0, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(px, 1, 5), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(px, 18, 8), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(px, 19, 9), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(px, 20, 5), (Color32{0, 0, 0, 255}));
}

// The shader writes the source's width and height divided by 255, so they come back as the byte
// values 40 and 20. It never samples _MainTex, so the contents of src do not matter.
TEST_F(HeadlessRenderTest, BlitBindsTheSourceWithItsTexelSize) {
    Shader* probe = Shader::FromSource("Test/TexelSize", R"(@blend off
@vertex
#version 300 es
in vec3 a_position;
in vec2 a_uv;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }
@fragment
#version 300 es
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Tint;
out vec4 fragColor;
void main() { fragColor = vec4(_MainTex_TexelSize.z / 255.0, _MainTex_TexelSize.w / 255.0, _Tint.b, 1.0); }
)");
    ASSERT_NE(probe, nullptr);
    Material* mat = Material::Create(probe);
    mat->SetColor("_Tint", {0, 0, 1, 1});
    // The source is not square and differs in size from the destination, so swapped values or the
    // wrong texture's size would show.
    RenderTexture* src = RenderTexture::Create(40, 20);
    RenderTexture* dst = RenderTexture::Create(4, 4);
    Graphics::Blit(src, dst, mat, 0);
    const auto px = dst->ReadPixels();
    EXPECT_EQ(px[5], (Color32{40, 20, 255, 255}));
    Graphics::Blit(src, dst, mat, 3);  // out of range: refused, target untouched
    EXPECT_EQ(dst->ReadPixels()[5], (Color32{40, 20, 255, 255}));
}

// The world draws small and is scaled up; screen-pixel renderers (the UI) draw afterwards at the
// target's own pixels, over the world whatever their sort order, with edges as sharp as natively.
TEST_F(HeadlessRenderTest, AScaledWorldIsDrawnSmallWhileScreenPixelsStaySharp) {
    Graphics::SetWorldScale(0.25f);
    Camera* cam = PixelCamera({0, 0, 1, 1});
    Square("Red", {32, 32}, 32, {1, 0, 0, 1}, 0);
    // One unit is a quarter of a pixel in the 16 x 16 world, so this square cannot come out as a
    // crisp white pixel.
    Square("Thin", {10.5f, 50}, 1, {1, 1, 1, 1}, 0);
    // Covers columns and rows 40 and 41, inside the red square, with a lower order than red. Only
    // the separate screen-pixel step can put it on top with exact edges.
    SpriteRenderer* ui = Square("Green", {41, 41}, 2, {0, 1, 0, 1}, -5);
    ui->screenPixels = true;
    EXPECT_EQ(cam->PixelWidth(), W) << "the viewport stays the screen's";
    Graphics::RenderFrame();
    const auto px = ctx->ReadPixels();
    // Taken as a copy, along with the pixels, before the scale is reset.
    const Graphics::Stats st = Graphics::LastFrameStats();
    // The scale is static and TearDown leaves it alone. Resetting it ahead of the ASSERT keeps an
    // early return from passing 0.25 on to later tests.
    Graphics::SetWorldScale(1);
    ASSERT_EQ(px.size(), static_cast<size_t>(W * H)) << "the native target is read";
    EXPECT_EQ(st.worldWidth, W / 4);
    EXPECT_EQ(st.worldHeight, H / 4);
    EXPECT_EQ(st.blits, 1) << "one scaling pass";
    EXPECT_EQ(At(px, 32, 24), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(px, 4, 4), (Color32{0, 0, 255, 255}));
    EXPECT_NE(At(px, 10, 50), (Color32{255, 255, 255, 255})) << "a one-pixel world line is smeared at a quarter scale";
    EXPECT_EQ(At(px, 40, 40), (Color32{0, 255, 0, 255})) << "drawn over the world despite its lower order";
    EXPECT_EQ(At(px, 41, 41), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(px, 39, 40), (Color32{255, 0, 0, 255})) << "and its edge is a native pixel edge";
    EXPECT_EQ(At(px, 42, 41), (Color32{255, 0, 0, 255}));
}

// Two ways to need no scaling pass: a scale of 1, or a scaled world with no world renderer in
// view. Either way blits stays 0 and the square's edge falls between columns 39 and 40.
TEST_F(HeadlessRenderTest, ANativeWorldOrOnlyScreenPixelsDrawsStraightToTheTarget) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        Graphics::SetWorldScale(scale);
        PixelCamera({0, 0, 1, 1});
        SpriteRenderer* r = Square("Green", {41, 41}, 2, {0, 1, 0, 1}, 0);
        r->screenPixels = scale < 1;  // at 1 a world renderer; at 0.5 the camera sees only the UI
        Graphics::RenderFrame();
        const auto px = ctx->ReadPixels();
        EXPECT_EQ(Graphics::LastFrameStats().blits, 0);
        EXPECT_EQ(At(px, 40, 40), (Color32{0, 255, 0, 255}));
        EXPECT_EQ(At(px, 39, 40), (Color32{0, 0, 255, 255}));
        // Each turn needs its own scene; the first turn's world sprite would make the second one
        // need a scaling pass.
        Scene::DestroyAll();
    }
    // Reached even after failures, since the loop uses only non-fatal checks.
    Graphics::SetWorldScale(1);
}

// The null backend walks the same scene without a GPU.
class NullRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also leaves the screen size untouched when a GL context is in use.
        if (Graphics::Backend() != GraphicsBackend::Null) GTEST_SKIP() << "a GL context is current";
        // Neither side equals W or H, so a PixelWidth of 100 can only come from this call.
        Graphics::SetScreenSize(100, 200);
    }
    void TearDown() override {
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
    }
};

// Of four renderers, A and C count: B's node is inactive and the last one's mesh has no data.
TEST_F(NullRenderTest, CountsWhatWouldBeDrawn) {
    Camera* cam = PixelCamera({0, 0, 0, 1});
    Square("A", {1, 1}, 1, {1, 1, 1, 1}, 0);
    SpriteRenderer* hidden = Square("B", {1, 1}, 1, {1, 1, 1, 1}, 0);
    hidden->GetNode()->SetActive(false);
    Square("C", {1, 1}, 1, {1, 1, 1, 1}, 0)->GetNode()->SetLayer(5);
    Mesh* empty = Mesh::Create();
    Node::Create("Empty")->AddComponent<MeshRenderer>()->SetMesh(empty);
    Graphics::RenderFrame();
    EXPECT_EQ(Graphics::LastFrameStats().cameras, 1);
    EXPECT_EQ(Graphics::LastFrameStats().drawCalls, 2) << "inactive nodes and empty meshes draw nothing";
    // Bit 5 selects layer 5 alone, which leaves C and drops the count from 2 to 1.
    cam->cullingMask = 1u << 5;
    Graphics::RenderFrame();
    EXPECT_EQ(Graphics::LastFrameStats().drawCalls, 1);
    EXPECT_EQ(cam->PixelWidth(), 100);
    EXPECT_EQ(Camera::Main(), cam);
}

}  // namespace
}  // namespace lumo
