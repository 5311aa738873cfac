#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Noise.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/SdfFont.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/host/offscreen/OffscreenContext.h"

namespace lumo {
namespace {

struct QuadData {
    std::vector<Vec3> v;
    std::vector<Color32> c;
    std::vector<Vec2> uv;
    std::vector<uint32_t> idx;
    explicit QuadData(int quads) {
        for (int q = 0; q < quads; ++q) {
            const float x = static_cast<float>(q % 100) * 0.36f, y = static_cast<float>(q / 100) * 0.78f;
            v.insert(v.end(), {{x, y, 0}, {x, y + 0.3f, 0}, {x + 0.3f, y + 0.3f, 0}, {x + 0.3f, y, 0}});
            c.insert(c.end(), 4, Color32{255, 128, 64, 200});
            uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
            const auto a = static_cast<uint32_t>(4 * q);
            idx.insert(idx.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
        }
    }
};

// Refilling a dynamic mesh with 10,000 quads, as a batch's Apply does every frame.
void BM_MeshRefill10kQuads(benchmark::State& state) {
    QuadData d(10000);
    Mesh* m = Mesh::Create();
    m->MarkDynamic();
    for (auto _ : state) {
        m->Clear();
        m->SetVertices(d.v);
        m->SetColors(d.c);
        m->SetUVs(d.uv);
        m->SetTriangles(d.idx);
        benchmark::DoNotOptimize(m->Triangles().data());
    }
    Asset::DestroyAllForTests();
}
BENCHMARK(BM_MeshRefill10kQuads);

class Spinner : public Component {
public:
    void Update() override { GetNode()->localRotation += 0.01f; }
};

// One Scene::Update over 2,000 nodes with a component each.
void BM_SceneUpdate2000(benchmark::State& state) {
    Node* root = Node::Create("Root");
    for (int i = 0; i < 2000; ++i) Node::Create("N", root)->AddComponent<Spinner>();
    for (auto _ : state) Scene::Update();
    Scene::DestroyAll();
}
BENCHMARK(BM_SceneUpdate2000);

// The audio callback's work for one 1024-frame buffer with 13 voices at odd pitches.
void BM_MixerBuffer13Voices(benchmark::State& state) {
    std::vector<float> samples(44100 * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = Noise::Perlin(static_cast<float>(i) * 0.01f, 0) - 0.5f;
    AudioClip* clip = AudioClip::Create("n", samples);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 13; ++i) {
        auto* s = Node::Create("S")->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->SetLoop(true);
        s->SetPitch(0.7f + 0.05f * static_cast<float>(i));
        s->Play();
        sources.push_back(s);
    }
    std::vector<float> out(2048);
    for (auto _ : state) {
        Audio::Mix(out);
        benchmark::DoNotOptimize(out.data());
    }
    Scene::DestroyAll();
    Asset::DestroyAllForTests();
}
BENCHMARK(BM_MixerBuffer13Voices);

void BM_PerlinNoise(benchmark::State& state) {
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Noise::Perlin(38 * t, 0) + Noise::Perlin(0, 41 * t));
        t += 0.016f;
    }
}
BENCHMARK(BM_PerlinNoise);

// Font start-up with the atlas cache warm (what every start after the first pays).
void BM_FontLoadCached(benchmark::State& state) {
    SdfFont::Default();  // makes sure the cache file exists
    for (auto _ : state) {
        SdfFont::ResetForTests();
        benchmark::DoNotOptimize(SdfFont::Default());
    }
    Asset::DestroyAllForTests();
}
BENCHMARK(BM_FontLoadCached)->Unit(benchmark::kMillisecond);

// Frames before timing starts: shaders compiled, temporary targets and mesh buffers allocated.
constexpr int WarmUpFrames = 30;

// A full headless frame on Mesa llvmpipe: 10,000 additive quads refilled into one dynamic mesh,
// uploaded and drawn at 540 x 1170, timed in wall time until the renderer has finished (llvmpipe
// rasterises on its own threads); reading the pixels back is not included.
void BM_RenderFrame10kQuadsOffscreen(benchmark::State& state) {
    auto ctx = OffscreenContext::Create(540, 1170);
    if (!ctx) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    QuadData d(10000);
    Node* camNode = Node::Create("Cam");
    camNode->localPosition = {18, 39, -10};
    camNode->AddComponent<Camera>()->orthographicSize = 39;
    Mesh* m = Mesh::Create();
    m->MarkDynamic();
    auto* r = Node::Create("Batch")->AddComponent<MeshRenderer>();
    r->SetMesh(m);
    r->SetMaterial(Material::Create("Shaders/LumoAdd"));
    auto frame = [&] {
        m->Clear();
        m->SetVertices(d.v);
        m->SetColors(d.c);
        m->SetUVs(d.uv);
        m->SetTriangles(d.idx);
        Graphics::RenderFrame();
        ctx->Finish();
    };
    for (int i = 0; i < WarmUpFrames; ++i) frame();
    for (auto _ : state) frame();
    Scene::DestroyAll();
    Asset::DestroyAllForTests();
}
BENCHMARK(BM_RenderFrame10kQuadsOffscreen)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumo

#include "driver/GalleryScene.h"
#include "view/Sfx.h"
#include "view/TexGen.h"

namespace lumo {
namespace {

// The whole gallery frame headless, in wall time until the renderer has finished: scene update,
// sprites, text, two particle batches and the clear, with the post-processing (bloom chain and
// composite) on or off; reading the pixels back is not included. Every timed frame is drawn
// (drawn:1), or the scene is left idle so that unchanged frames are skipped (drawn:0, what a
// still screen costs). At the default window size and at a 1080 x 2340 phone size.
void BM_GalleryFrameOffscreen(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool post = state.range(2) != 0;
    const bool drawn = state.range(3) != 0;
    auto ctx = OffscreenContext::Create(w, h);
    if (!ctx) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    Gallery::GalleryScene* g = Gallery::Build();
    if (!post) g->cam->postProcess = nullptr;
    if (drawn) g->Burst({18, 30}, 200, 40);
    ctx->RunFrames(WarmUpFrames);
    ctx->Finish();
    int framesDrawn = 0;
    for (auto _ : state) {
        if (drawn) Graphics::Invalidate();
        ctx->RunFrames(1);
        ctx->Finish();
        framesDrawn += Graphics::LastFrameStats().drawn;
    }
    state.counters["drawnShare"] = benchmark::Counter(framesDrawn, benchmark::Counter::kAvgIterations);
    ctx.reset();
    Sfx::Stop();
    TexGen::ResetForTests();
    Asset::DestroyAllForTests();
}
BENCHMARK(BM_GalleryFrameOffscreen)
    ->ArgNames({"w", "h", "post", "drawn"})
    ->Args({540, 1170, 1, 1})
    ->Args({540, 1170, 0, 1})
    ->Args({540, 1170, 1, 0})
    ->Args({1080, 2340, 1, 1})
    ->Args({1080, 2340, 0, 1})
    ->Args({1080, 2340, 1, 0})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumo
