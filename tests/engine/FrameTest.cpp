/*
 * Drives the engine's frame step and the services around it without a window, then checks fonts
 * and the failure path of the SDL host. The frame tests call Application::Frame with a chosen
 * delta, or feed Input directly, and read the results from global state. The font tests go through
 * a disk cache: the first request for the default font builds the atlas, and a reset followed by
 * another request reads it back. Since time, input, scene, assets, fonts and log capture are all
 * global, the fixtures reset what they touch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/EngineRandom.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/SdfFont.h"
#include "engine/gfx/TextRenderer.h"
#include "engine/host/sdl/SdlHost.h"
#include "shared/Log.h"

namespace lumo {
namespace {

// Counts its updates and sums the delta it sees in each, which shows both how often a frame ran it
// and whether the time scale was applied.
class Counter : public Component {
public:
    int updates = 0;
    float seen = 0;
    void Update() override {
        ++updates;
        seen += Time::DeltaTime();
    }
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::DestroyAll();
        Time::ResetForTests();
        Input::ResetForTests();
        // The lambda writes into this fixture, so TearDown removes it first, before the fixture's
        // log vector goes away.
        Log::SetCapture([this](LogLevel, const std::string& l) { logs.push_back(l); });
    }
    void TearDown() override {
        Log::SetCapture(nullptr);
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
        Time::ResetForTests();
    }
    std::vector<std::string> logs;
};

TEST_F(FrameTest, StepAdvancesTimeUpdatesAndFlushesDestruction) {
    auto* c = Node::Create("C")->AddComponent<Counter>();
    Node* doomed = Node::Create("Doomed");
    Time::SetTimeScale(0.5f);
    // At scale 0.5 each step of 0.1 reaches components as 0.05, so two frames sum to 0.1.
    Application::Frame(0.1f);
    // Destruction is deferred; the next Frame has to flush it before Find stops seeing the node.
    Scene::Destroy(doomed);
    Application::Frame(0.1f);
    EXPECT_EQ(c->updates, 2);
    EXPECT_FLOAT_EQ(c->seen, 0.1f);
    EXPECT_EQ(Time::FrameCount(), 2);
    EXPECT_EQ(Scene::Find("Doomed"), nullptr);
}

TEST_F(FrameTest, WithoutAnAudioDeviceClipsStillEndInRealTime) {
    ASSERT_FALSE(Audio::DeviceOpen());
    auto* src = Node::Create("Speaker")->AddComponent<AudioSource>();
    // 4410 samples last a tenth of a second at 44100 per second. After 0.05 s the clip is half
    // done; the next 0.06 s brings the total to 0.11 s, past its end. With no device pulling
    // samples, Frame itself must move the voices on.
    src->SetClip(AudioClip::Create("tenth", std::vector<float>(4410, 0.5f)));
    src->Play();
    Application::Frame(0.05f);
    EXPECT_TRUE(src->IsPlaying());
    Application::Frame(0.06f);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(FrameTest, KeyAndPointerEventsLastOneFrame) {
    Input::BeginFrame();
    Input::FeedKey(Key::Escape, true);
    Input::FeedPointer({0, PointerPhase::Down, {10, 20}});
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_EQ(Input::PointerEvents().size(), 1u);
    EXPECT_TRUE(Input::PointerHeld());
    // A new input frame clears the down edge and the pointer events but keeps the held state, so
    // GetKey stays true.
    Input::BeginFrame();
    Input::FeedKey(Key::Escape, true);  // key repeat while held is not a new press
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_TRUE(Input::PointerEvents().empty());
    Input::FeedKey(Key::Escape, false);
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKeyDown(static_cast<Key>(9999))) << "out-of-range keys read as unknown";
}

TEST_F(FrameTest, CameraMapsScreenPixelsToWorldInsideItsViewport) {
    // The expected pixels rest on the screen size set below, so the test runs only with the null
    // backend.
    if (Graphics::Backend() != GraphicsBackend::Null) GTEST_SKIP() << "a GL context is current";
    Graphics::SetScreenSize(200, 100);
    Node* n = Node::Create("Cam");
    n->localPosition = {18, 31, -10};
    auto* cam = n->AddComponent<Camera>();
    cam->rect = {0.25f, 0, 0.5f, 1};  // 100 x 100 pixels, starting at x = 50
    cam->orthographicSize = 18;
    EXPECT_FLOAT_EQ(cam->Aspect(), 1);
    // orthographicSize is half the view height, so 36 units span 100 pixels. Pixel x = 50 is the
    // viewport's left edge, giving 18 - 18 = 0, and y = 0 is its bottom, giving 31 - 18 = 13.
    const Vec2 w = cam->ScreenToWorld({50, 0});
    EXPECT_FLOAT_EQ(w.x, 0);
    EXPECT_FLOAT_EQ(w.y, 13);
    // The point lies 9 units right of and above the camera, a quarter of the 36 units or 25
    // pixels. From the viewport centre at (100, 50) that gives (125, 75).
    const Vec2 back = cam->WorldToScreen({27, 40});
    EXPECT_FLOAT_EQ(back.x, 125);
    EXPECT_FLOAT_EQ(back.y, 75);
}

TEST_F(FrameTest, TemporaryTargetsAreReusedOnlyAfterRelease) {
    RenderTexture* a = RenderTexture::GetTemporary(64, 32);
    RenderTexture* b = RenderTexture::GetTemporary(64, 32);
    EXPECT_NE(a, b);
    RenderTexture::ReleaseTemporary(a);
    // The released target is handed out again for the same size, so from here on a is in use once
    // more.
    EXPECT_EQ(RenderTexture::GetTemporary(64, 32), a);
    EXPECT_NE(RenderTexture::GetTemporary(32, 32), a);
    RenderTexture* own = RenderTexture::Create(8, 8);
    RenderTexture::ReleaseTemporary(own);
    EXPECT_EQ(logs.size(), 1u) << "releasing a target that is not temporary is refused";
    EXPECT_TRUE(Asset::IsAlive(own));
    RenderTexture::ReleaseTemporary(b);
    // Frees only targets that were given back: b was released just above, while a is still held.
    RenderTexture::ReleaseAllTemporary();
    EXPECT_FALSE(Asset::IsAlive(b));
    EXPECT_TRUE(Asset::IsAlive(a)) << "targets still in use survive";
}

TEST_F(FrameTest, EngineRandomStaysInRangeAndRepeatsWhenSeeded) {
    EngineRandom::Seed(42);
    std::vector<float> first;
    for (int i = 0; i < 1000; ++i) {
        const float v = EngineRandom::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        first.push_back(v);
    }
    EngineRandom::Seed(42);
    // The second pass must match bit for bit, hence exact equality and not a tolerance.
    for (float v : first) ASSERT_EQ(EngineRandom::Value(), v);
}

// Gives every test an empty cache directory of its own, so the first font request has to build the
// atlas and no real cache is read or changed. The process id in the name keeps parallel runs
// apart.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("lumo_font_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        setenv("LUMO_CACHE_DIR", dir.c_str(), 1);
        // Fonts loaded by earlier tests are dropped here, once the cache variable points to the
        // new directory; otherwise Default could return one that never touched it.
        SdfFont::ResetForTests();
    }
    void TearDown() override {
        SdfFont::ResetForTests();
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
        unsetenv("LUMO_CACHE_DIR");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(FontTest, AtlasIsBuiltOnceThenReadBackIdenticallyFromTheCache) {
    SdfFont* built = SdfFont::Default();
    if (!built) GTEST_SKIP() << "the display font (fonts-play) is not installed";
    ASSERT_NE(built->Atlas(), nullptr);
    // Pixels and glyph are copied out, so the comparison does not depend on the first font after
    // the reset.
    const auto atlas = std::vector<Color32>(built->Atlas()->Pixels().begin(), built->Atlas()->Pixels().end());
    const SdfFont::Glyph g = built->Find('W');
    // Building the atlas must leave exactly one file in the cache.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    SdfFont::ResetForTests();
    SdfFont* cached = SdfFont::Default();
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->Find('W').advance, g.advance);
    EXPECT_EQ(cached->Find('W').atlas, g.atlas);
    EXPECT_TRUE(std::equal(atlas.begin(), atlas.end(), cached->Atlas()->Pixels().begin()));
    // Text metrics: widths add up, unknown characters draw as '?'.
    EXPECT_FLOAT_EQ(cached->Measure("WW", 2), 4 * g.advance);
    // The bytes are the UTF-8 form of U+65E5, which this font lacks, so the width must equal that
    // of the fallback '?'.
    EXPECT_EQ(cached->Measure("\xE6\x97\xA5", 1), cached->Measure("?", 1));
    EXPECT_FALSE(cached->Has(0x65E5));
    EXPECT_TRUE(cached->Has('A'));
}

TEST_F(FontTest, ADamagedCacheIsRebuiltAndAnUnreadableFontRefused) {
    if (!SdfFont::Default()) GTEST_SKIP() << "the display font (fonts-play) is not installed";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // Each cache file keeps its name but loses its content, so the next load finds it, must
        // reject it and build the atlas anew.
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << "LSDF garbage";
    }
    SdfFont::ResetForTests();
    SdfFont* f = SdfFont::Default();
    ASSERT_NE(f, nullptr);
    EXPECT_GT(f->Find('A').advance, 0);
    std::vector<std::string> logs;
    Log::SetCapture([&](LogLevel, const std::string& l) { logs.push_back(l); });
    EXPECT_EQ(SdfFont::Load((dir / "missing.ttf").string()), nullptr);
    Log::SetCapture(nullptr);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("[Font]", 0), 0u);
}

TEST_F(FontTest, SpacingItalicAndBold) {
    SdfFont* f = SdfFont::Default();
    if (!f) GTEST_SKIP() << "the display font (fonts-play) is not installed";
    // Three characters have two gaps, each 0.1 of the text size: at size 2 that adds 2 * 0.1 * 2 =
    // 0.4.
    EXPECT_FLOAT_EQ(f->Measure("ABC", 2, {0.1f, false}), f->Measure("ABC", 2) + 2 * 0.1f * 2);
    EXPECT_FLOAT_EQ(f->Measure("A", 2, {0.1f, false}), f->Measure("A", 2)) << "no spacing after the last character";
    std::vector<Vec3> plain, slanted;
    std::vector<Vec2> uv;
    std::vector<Color32> c;
    std::vector<uint32_t> t;
    f->Append("l", {0, 0}, 10, TextAlign::Left, {}, plain, uv, c, t);
    // Both calls append to the shared uv, colour and index lists, while the positions go to
    // separate lists so they can be compared corner by corner.
    f->Append("l", {0, 0}, 10, TextAlign::Left, {}, slanted, uv, c, t, {0, true});
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(slanted.size(), 4u);
    // The slant moves a corner sideways in proportion to its height above the baseline and leaves
    // the height alone.
    EXPECT_FLOAT_EQ(slanted[1].x - plain[1].x, plain[1].y * SdfFont::ItalicShear) << "the top leans right";
    EXPECT_FLOAT_EQ(slanted[1].y, plain[1].y);
    auto* label = Node::Create("Label")->AddComponent<TextRenderer>();
    label->text = "x";
    label->Refresh();
    EXPECT_FLOAT_EQ(label->GetMaterial()->GetFloat("_Threshold"), 0.5f);
    label->bold = true;
    label->Refresh();
    // Bold uses the same atlas: a lower threshold lets more of the distance field count as inside,
    // which thickens the strokes.
    EXPECT_LT(label->GetMaterial()->GetFloat("_Threshold"), 0.5f);
}

TEST_F(FontTest, TextMeshIsRebuiltOnlyWhenSomethingChanges) {
    if (!SdfFont::Default()) GTEST_SKIP() << "the display font (fonts-play) is not installed";
    auto* t = Node::Create("Label")->AddComponent<TextRenderer>();
    t->text = "Gift";
    t->Refresh();
    ASSERT_NE(t->GetMesh(), nullptr);
    // Each visible character is a quad of four vertices: 4 letters give 16, and the 7 letters of
    // "Gift box" give 28.
    EXPECT_EQ(t->GetMesh()->Vertices().size(), 16u);
    const uint64_t v = t->GetMesh()->Version();
    t->Refresh();
    // An unchanged version shows that the second Refresh left the mesh alone, so calling it every
    // frame costs no rebuild.
    EXPECT_EQ(t->GetMesh()->Version(), v);
    t->text = "Gift box";  // the space has no quad
    t->Refresh();
    EXPECT_EQ(t->GetMesh()->Vertices().size(), 28u);
    // Centred: the quads straddle the node's origin.
    float lo = 1e9f, hi = -1e9f;
    for (const Vec3& p : t->GetMesh()->Vertices()) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    EXPECT_LT(lo, 0);
    EXPECT_GT(hi, 0);
    // For centred text the left and right extremes nearly cancel out; the tolerance allows for
    // uneven margins around the glyphs.
    EXPECT_NEAR(lo + hi, 0, 0.2f);
}

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

// A driver that has no GL (SDL's dummy) makes Run fail cleanly: non-zero, logged, start never run.
TEST(ApplicationTest, NoWindowOrContextIsAClearFailure) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::vector<std::string> logs;
    Log::SetCapture([&](LogLevel, const std::string& l) { logs.push_back(l); });
    bool started = false;
    SdlHost::Config config;
    // Limits the run to one frame, so the test still ends should a window open after all.
    config.maxFrames = 1;
    const int rc = SdlHost::Run(config, [&] { started = true; });
    Log::SetCapture(nullptr);
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_NE(rc, 0);
    EXPECT_FALSE(started);
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().rfind("[App]", 0), 0u) << logs.back();
    EXPECT_TRUE(Application::IsBatchMode());
}

}  // namespace
}  // namespace lumo
