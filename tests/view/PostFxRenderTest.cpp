/*
 * Draws a tiny scene into an offscreen context and reads the pixels back to check bloom, the flash
 * overlay, very small viewports and the reuse of render targets. Each test changes the camera or
 * the effect, calls Render, then looks at single pixels and at the blit count of the last frame.
 * The context has to exist before any graphics object is made and outlive all of them, which fixes
 * the order in SetUp and TearDown.
 */
#include <gtest/gtest.h>

#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "view/PostFx.h"
#include "view/QuadBatch.h"
#include "view/TexGen.h"

namespace lumo {
namespace {

// A white square in the middle of a black 64 x 128 frame, drawn headless through the bloom chain.
class PostFxRender : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = OffscreenContext::Create(W, H);
        // Skipping leaves SetUp here and the test body does not run, but TearDown still does, with
        // batch and ctx both null.
        if (!ctx) GTEST_SKIP() << "no offscreen GLES context on this machine";
        PostFx::Stop();
        Node* camNode = Node::Create("Main Camera");
        camNode->localPosition = {0, 0, -10};
        cam = camNode->AddComponent<Camera>();
        // Half the height in world units: 8 units over 128 pixels make 16 pixels per unit.
        cam->orthographicSize = 4;
        cam->backgroundColor = {0, 0, 0, 1};
        fx = camNode->AddComponent<PostFx>();
        Material* m = Material::Create("Sprites/Default");
        m->SetMainTexture(TexGen::White());
        batch = std::make_unique<QuadBatch>("Batch", Node::Create("View"), m, 0);
        batch->Dot({0, 0}, 0.25f, {255, 255, 255, 255});
        batch->Apply();
    }
    void TearDown() override {
        batch.reset();
        Scene::DestroyAll();
        RenderTexture::ReleaseAllTemporary();
        TexGen::ResetForTests();
        Asset::DestroyAllForTests();
        PostFx::Stop();
        // Last, so that everything above is released while the context still exists.
        ctx.reset();
    }
    std::vector<Color32> Render() {
        Graphics::RenderFrame();
        return ctx->ReadPixels();
    }
    static Color32 At(const std::vector<Color32>& px, int x, int y) { return px[static_cast<size_t>(y * W + x)]; }

    static constexpr int W = 64, H = 128;
    std::unique_ptr<OffscreenContext> ctx;
    Camera* cam = nullptr;
    PostFx* fx = nullptr;
    std::unique_ptr<QuadBatch> batch;
};

TEST_F(PostFxRender, BloomSpreadsLightAroundBrightQuads) {
    ASSERT_NE(fx->mat, nullptr);
    const auto bloom = Render();
    ASSERT_EQ(bloom.size(), static_cast<size_t>(W * H));
    // The square spans 0.5 world units = 8 pixels around the centre (32, 64).
    EXPECT_GT(At(bloom, 32, 64).g, 240);
    // The square's right edge is at x = 36, so x = 41 lies five pixels outside it and can only be
    // lit by bloom.
    const Color32 halo = At(bloom, 32 + 9, 64);
    auto plainHook = cam->postProcess;
    // Without the hook the camera draws straight to the target; the saved copy restores the chain
    // below.
    cam->postProcess = nullptr;
    const auto plain = Render();
    EXPECT_EQ(At(plain, 32 + 9, 64).g, 0) << "without bloom the surroundings stay black";
    EXPECT_GT(halo.g, 4) << "the bloom lights the surroundings";
    EXPECT_LT(At(bloom, 1, 1).g, halo.g) << "and fades with distance";
    cam->postProcess = plainHook;
    // The statistics describe the latest frame, so this must come before the next Render.
    EXPECT_EQ(Graphics::LastFrameStats().blits, 0);
    Render();
    // 2 levels down (bright pass at a quarter + 1), 1 up, 1 composite.
    EXPECT_EQ(Graphics::LastFrameStats().blits, 4);
}

TEST_F(PostFxRender, FullFlashCoversTheFrame) {
    fx->Flash({1, 0, 0, 1}, 1);
    const auto px = Render();
    // The first point lies on the white square: low green there shows that the flash covers the
    // picture and is not added to it.
    for (const auto& [x, y] : {std::pair{32, 64}, std::pair{1, 1}, std::pair{60, 120}}) {
        const Color32 c = At(px, x, y);
        EXPECT_GT(c.r, 240) << x << "," << y;
        EXPECT_LT(c.g, 10) << x << "," << y;
    }
}

TEST_F(PostFxRender, TinyViewportCompositesWithoutBloom) {
    // 64 x 128 x 0.15 = 9 x 19 pixels: too small for a single bloom level.
    cam->rect = {0, 0, 0.15f, 0.15f};
    // The background is black, so blue at (3, 3) can only come from the composite.
    fx->Flash({0, 0, 1, 1}, 1);
    const auto px = Render();
    EXPECT_EQ(Graphics::LastFrameStats().blits, 1) << "only the composite";
    EXPECT_GT(At(px, 3, 3).b, 240) << "the composite still reaches the screen";
}

TEST_F(PostFxRender, TemporaryTargetsAreReturnedEveryFrame) {
    // The first frame fills the pool; counting before it would mistake those first targets for a
    // leak.
    Render();
    const int live = Asset::LiveCount();
    for (int i = 0; i < 3; i++) Render();
    EXPECT_EQ(Asset::LiveCount(), live) << "the chain reuses pooled targets";
    // No slot may keep pointing at a target that has gone back to the pool.
    for (RenderTexture* rt : fx->chain) EXPECT_EQ(rt, nullptr);
}

}  // namespace
}  // namespace lumo
