#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "OffscreenSuite.h"
#include "engine/core/Node.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/gfx/Texture.h"
#include "view/PostFx.h"

namespace lumo {
namespace {

constexpr int W = 96;
constexpr int H = 96;

class PostFxScaleTest : public OffscreenSuite<W, H> {
protected:
    void TearDown() override {
        Graphics::SetWorldScale(1);
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
        PostFx::Stop();
    }
    // A mid-grey field with a bright square (so the bloom has work), through the camera's bloom and
    // composite at the given world scale.
    std::vector<Color32> Draw(float scale) {
        Scene::DestroyAll();
        PostFx::Stop();
        Graphics::SetWorldScale(scale);
        Node* camNode = Node::Create("Main Camera");
        camNode->localPosition = {W / 2.0f, H / 2.0f, -10};
        auto* cam = camNode->AddComponent<Camera>();
        cam->orthographicSize = H / 2.0f;
        cam->backgroundColor = {0.4f, 0.4f, 0.4f, 1};
        camNode->AddComponent<PostFx>();
        Texture* t = Texture::Create(4, 4, FilterMode::Point, "white");
        t->SetPixels32(std::vector<Color32>(16, Color32{255, 255, 255, 255}));
        t->Apply();
        Node* n = Node::Create("Bright");
        n->localPosition = {W / 2.0f, H / 2.0f, 0};
        n->localScale = {24, 24, 1};
        auto* r = n->AddComponent<SpriteRenderer>();
        r->SetSprite(Sprite::Create(t, {0, 0, 4, 4}, {0.5f, 0.5f}, 4));
        r->color = {1, 0.9f, 0.5f, 1};
        Graphics::RenderFrame();
        return ctx->ReadPixels();
    }
    static int Grey(const std::vector<Color32>& px, int x, int y) { return px[static_cast<size_t>(y * W + x)].g; }
};

// A world drawn at half scale is graded small and brought up by the scan-line pass: it looks as
// the full-scale frame does, and the scan lines still fall on every other screen row.
TEST_F(PostFxScaleTest, AHalfScaleWorldLooksAsTheFullScaleOne) {
    const std::vector<Color32> full = Draw(1);
    const std::vector<Color32> half = Draw(0.5f);
    EXPECT_EQ(Graphics::LastFrameStats().worldWidth, W / 2);
    ASSERT_EQ(full.size(), half.size());
    // The field away from the square (the vignette and the scan lines at work); the square itself
    // glows over a chain one level shorter at half scale.
    EXPECT_GT(Grey(half, 48, 48), 230);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{8, 8}, {6, 88}, {20, 70}, {88, 12}}) {
        for (int dy = 0; dy < 2; ++dy) {
            SCOPED_TRACE(testing::Message() << x << "," << y + dy);
            EXPECT_NEAR(Grey(half, x, y + dy), Grey(full, x, y + dy), 4);
        }
    }
    for (const auto* px : {&full, &half}) {
        EXPECT_LT(Grey(*px, 20, 20), Grey(*px, 20, 21)) << "even rows dimmed, odd rows not";
        EXPECT_LT(Grey(*px, 20, 22), Grey(*px, 20, 21));
    }
}

}  // namespace
}  // namespace lumo
