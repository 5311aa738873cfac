/*
 * Renders canvases into a small offscreen target and checks single pixels, so it covers what
 * reaches the screen: stacking, blending, skipped frames and glyphs. Each test builds its scene,
 * runs frames through ctx and then reads the pixels back. TearDown() empties the scene, so
 * canvases do not carry over into the next test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "OffscreenSuite.h"

namespace lumo {
namespace {

constexpr int W = 108;
constexpr int H = 192;

class UiRender : public OffscreenSuite<W, H> {
protected:
    void TearDown() override {
        Scene::DestroyAll();
        Tweens::Stop();
    }
    // Pixels lie row after row, W to a row: (54, 96) is index 96 * 108 + 54 = 10422. x and y must
    // lie inside the target.
    static Color32 At(const std::vector<Color32>& px, int x, int y) {
        return px[static_cast<size_t>(y) * W + static_cast<size_t>(x)];
    }
    // A 1080 x 1920 canvas (scale 0.1 on this 108 x 192 target).
    static Canvas* MakeCanvas(CanvasRenderMode mode, int order) {
        Node* n = Node::Create(mode == CanvasRenderMode::ScreenSpaceOverlay ? "Overlay" : "Canvas");
        n->SetLayer(5);
        auto* c = n->AddComponent<Canvas>();
        c->renderMode = mode;
        c->sortingOrder = order;
        return c;
    }
    static Image* Rect(Canvas* c, Vec2 pos, Vec2 size, Color color) {
        Node* n = Node::Create("Img", c->GetNode());
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        auto* img = n->AddComponent<Image>();
        img->color = color;
        return img;
    }
};

TEST_F(UiRender, CameraCanvasCoversTheViewAndTheOverlayDrawsAboveIt) {
    Node* camNode = Node::Create("Main Camera");
    auto* cam = camNode->AddComponent<Camera>();
    cam->orthographicSize = 32;  // a world of any size: the canvas follows the camera's view
    // Half the view's height is 32, so it is 64 high and 36 wide, and its lower-left corner is at
    // the world's origin.
    camNode->localPosition = {18, 32, -10};
    cam->backgroundColor = {0, 0, 1, 1};
    cam->MakeMain();
    Canvas* canvas = MakeCanvas(CanvasRenderMode::ScreenSpaceCamera, 100);
    // A bar along the left edge, and one square covered by the overlay's green.
    Image* left = Rect(canvas, {-540 + 50, 0}, {100, 1920}, {1, 0, 0, 1});
    Rect(canvas, {0, 0}, {200, 200}, {1, 1, 1, 1});
    Canvas* overlay = MakeCanvas(CanvasRenderMode::ScreenSpaceOverlay, 32000);
    overlay->referenceResolution = {1170, 2532};
    overlay->matchWidthOrHeight = 1;
    Rect(overlay, {0, 0}, {100, 100}, {0, 1, 0, 1});
    ctx->RunFrames(1);
    const auto px = ctx->ReadPixels();
    // At scale 0.1 the bar fills pixel columns 0 to 9, so 4 is red and 12 is background. The white
    // square fills columns 44 to 63. The overlay scales by height, 192 / 2532, so its green square
    // is about 7.6 pixels wide: it covers column 54 but not 62.
    EXPECT_EQ(At(px, 4, 96), (Color32{255, 0, 0, 255})) << "left bar at the canvas's left edge";
    EXPECT_EQ(At(px, 12, 96), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(px, 54, 96), (Color32{0, 255, 0, 255})) << "the overlay is on top";
    EXPECT_EQ(At(px, 54 + 8, 96), (Color32{255, 255, 255, 255}));
    // Half-transparent red over blue.
    left->color.a = 0.5f;
    ctx->RunFrames(1);
    const Color32 mix = At(ctx->ReadPixels(), 4, 96);
    // Half of 255 is 127.5 for both colours; the tolerance allows for rounding.
    EXPECT_NEAR(mix.r, 128, 2);
    EXPECT_NEAR(mix.b, 127, 2);
}

TEST_F(UiRender, AnIdleCanvasIsNotDrawnAgainUntilSomethingChanges) {
    Canvas* overlay = MakeCanvas(CanvasRenderMode::ScreenSpaceOverlay, 0);
    Image* img = Rect(overlay, {0, 0}, {300, 300}, {1, 0, 0, 1});
    // The stats describe the last frame, so the earlier ones may draw and the third must not.
    ctx->RunFrames(3);
    EXPECT_FALSE(Graphics::LastFrameStats().drawn);
    img->color = {0, 1, 0, 1};
    ctx->RunFrames(1);
    EXPECT_TRUE(Graphics::LastFrameStats().drawn);
    EXPECT_EQ(At(ctx->ReadPixels(), 54, 96), (Color32{0, 255, 0, 255}));
}

TEST_F(UiRender, LabelsDrawTheirGlyphs) {
    Canvas* overlay = MakeCanvas(CanvasRenderMode::ScreenSpaceOverlay, 0);
    Node* n = Node::Create("Text", overlay->GetNode());
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetSizeDelta({1000, 400});
    auto* label = n->AddComponent<Label>();
    label->text = "IIIIIIII";
    label->fontSize = 300;
    label->alignment = TextAnchor::MiddleCenter;
    label->bold = true;
    ctx->RunFrames(1);
    const auto px = ctx->ReadPixels();
    int lit = 0;
    // Row 96 crosses the middle of the letters. Requiring more than 8 lit columns rules out an
    // empty label, and fewer than 90 rules out a solid block, as the 1000-unit box is 100 columns
    // wide.
    for (int x = 0; x < W; ++x) lit += At(px, x, 96).r > 200 ? 1 : 0;
    EXPECT_GT(lit, 8) << "glyph columns drawn across the centre row";
    EXPECT_LT(lit, 90) << "with gaps between them";
}

}  // namespace
}  // namespace lumo
