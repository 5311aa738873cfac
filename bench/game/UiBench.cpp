#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Graphics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "ui/Ui.h"

namespace lumo {
namespace {

// 200 graphics the way a HUD is made: 40 plates, each a fill, a frame, an icon and a label, and
// 40 bars. Null backend: the batches are filled and counted, nothing reaches a GPU.
Canvas* HudTree() {
    Scene::DestroyAll();
    Graphics::UseNullBackend();
    Graphics::SetScreenSize(1080, 2340);
    Node* n = Node::Create("Canvas");
    n->SetLayer(Ui::Layer);
    auto* canvas = n->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    RectTransform* root = Ui::Stretch(Ui::Rect("HUD", n), 0);
    for (int i = 0; i < 40; ++i) {
        const float x = -420 + 210 * static_cast<float>(i % 5), y = 1000 - 120 * static_cast<float>(i / 5);
        RectTransform* plate = Ui::Plate(root, "Chip", Ui::Cyan, 0.8f);
        Ui::Place(plate, {0.5f, 0.5f}, {x, y}, {190, 80});
        Ui::Place(Ui::Icon(plate, "Coin", 40, Ui::Gold), {0, 0.5f}, {32, 0}, {40, 40});
        Ui::Stretch(Ui::Text(plate, std::to_string(1000 + i), 34, {1, 1, 1, 1}, TextAnchor::MiddleRight), 10);
        Ui::Place(Ui::Img(root, "Bar", Ui::White(), Ui::Blue, false), {0.5f, 0.5f}, {x, y - 48}, {190, 8});
    }
    canvas->Rebuild();
    return canvas;
}

void ReportAllocations(benchmark::State& state, long long before) {
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
}

// Every frame the canvas size changes, so the whole tree is laid out again and every batch refilled.
void BM_UiLayoutAndBatches200(benchmark::State& state) {
    Canvas* canvas = HudTree();
    RectTransform* hud = RectOf(canvas->GetNode()->Child(0));
    for (int i = 0; i < 3; ++i) canvas->Rebuild();
    const long long before = AllocationCount();
    int frame = 0;
    for (auto _ : state) {
        hud->SetOffsetMax({static_cast<float>(frame++ % 2), 0});
        canvas->Rebuild();
        benchmark::DoNotOptimize(canvas->BatchCount());
    }
    ReportAllocations(state, before);
    state.counters["graphics"] = canvas->GraphicCount();
    state.counters["batches"] = canvas->BatchCount();
    Scene::DestroyAll();
}
BENCHMARK(BM_UiLayoutAndBatches200);

// The steady HUD: nothing moved, the batches are refilled from cached geometry.
void BM_UiBatchesSteady200(benchmark::State& state) {
    Canvas* canvas = HudTree();
    for (int i = 0; i < 3; ++i) canvas->Rebuild();
    const long long before = AllocationCount();
    for (auto _ : state) {
        canvas->Rebuild();
        benchmark::DoNotOptimize(canvas->BatchCount());
    }
    ReportAllocations(state, before);
    Scene::DestroyAll();
}
BENCHMARK(BM_UiBatchesSteady200);

// 400 tweens running at once (scale, move and fade, looping forever) and 100 sequences.
void BM_Tweens400(benchmark::State& state) {
    Canvas* canvas = HudTree();
    Tweens::Stop();
    Tweens::Reserve(400, 100);
    Node* root = canvas->GetNode()->Child(0);
    int made = 0;
    for (int i = 0; i < root->ChildCount() && made < 400; ++i) {
        Node* n = root->Child(i);
        Tweens::Scale(n, {1.05f, 1.05f, 1}, 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetUnscaled();
        Tweens::MoveX(n, 8, 0.09f).SetEase(Ease::Flash, 6, 0.6f).SetLoops(-1, LoopType::Yoyo);
        made += 2;
    }
    for (int i = 0; made < 400; ++i, ++made) {
        Node* n = root->Child(i % root->ChildCount());
        Tweens::Float(n, 0, 1, 1.0f + static_cast<float>(i % 7) * 0.1f, [](float) {}).SetLoops(-1, LoopType::Restart);
    }
    for (int i = 0; i < 100; ++i) {
        Node* n = root->Child(i % root->ChildCount());
        Tweens::NewSequence(n).AppendInterval(1e6f);
    }
    const long long before = AllocationCount();
    for (auto _ : state) Tweens::Update(1.0f / 60, 1.0f / 60);
    ReportAllocations(state, before);
    state.counters["tweens"] = Tweens::ActiveTweens();
    Tweens::Stop();
    Scene::DestroyAll();
}
BENCHMARK(BM_Tweens400);

}  // namespace
}  // namespace lumo
