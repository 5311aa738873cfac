#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Asset.h"
#include "engine/gfx/Graphics.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/TextInput.h"

namespace lumo {

// A clean scene with a 1080 x 1920 screen (null backend), an overlay canvas at scale 1 and a
// pointer router. Frame() feeds the given pointer events and runs one 1/60 s frame.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::DestroyAll();
        Tweens::Stop();
        Time::ResetForTests();
        Input::ResetForTests();
        TextInput::ResetForTests();
        SafeArea::ResetForTests();
        Graphics::UseNullBackend();
        Graphics::SetScreenSize(1080, 1920);
        Node* root = Node::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
        canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
        Node::Create("[Router]")->AddComponent<PointerRouter>();
    }
    void TearDown() override {
        Scene::DestroyAll();
        Tweens::Stop();
        Time::ResetForTests();
    }

    // A child rect of parent (the canvas when null) at centre pos, size, with anchors at the centre.
    static RectTransform* Box(Node* parent, const char* name, Vec2 pos, Vec2 size) {
        Node* n = Node::Create(name, parent);
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        return rt;
    }
    Image* Picture(Node* parent, const char* name, Vec2 pos, Vec2 size) {
        RectTransform* rt = Box(parent ? parent : canvas->GetNode(), name, pos, size);
        return rt->GetNode()->AddComponent<Image>();
    }

    // Screen pixels of a canvas point given from the canvas centre.
    Vec2 Screen(Vec2 canvasPoint) const {
        canvas->UpdateLayout();
        return canvas->CanvasToScreen(canvasPoint);
    }

    // keys are pressed during the frame and released before the next.
    void Frame(std::initializer_list<PointerEvent> events = {}, std::initializer_list<Key> keys = {}) {
        Input::BeginFrame();
        for (Key k : held) Input::FeedKey(k, false);
        held.assign(keys.begin(), keys.end());
        for (Key k : keys) Input::FeedKey(k, true);
        for (const PointerEvent& e : events) Input::FeedPointer(e);
        Time::Advance(1.0f / 60);
        Scene::Update();
        Graphics::RenderFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    Canvas* canvas = nullptr;
    std::vector<Key> held;
};

}  // namespace lumo
