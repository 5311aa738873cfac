#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/Battle.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "levels/LevelGen.h"
#include "view/PostFx.h"
#include "view/QuadBatch.h"
#include "view/Sfx.h"
#include "view/TexGen.h"
#include "view/battle/BattleView.h"

namespace lumo {

// A battle view on a 9 : 19.5 camera (78 units tall) with the screen feel and the sounds, no GPU.
class BattleViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::ResetForTests();
        Audio::ResetForTests();
        Sfx::Stop();
        PostFx::Stop();
        TexGen::ResetForTests();
        root = Node::Create("[App]");
        Node* camNode = Node::Create("Main Camera", root);
        cam = camNode->AddComponent<Camera>();
        cam->orthographicSize = 39;
        post = camNode->AddComponent<PostFx>();
        Sfx::Init(root);
        Sfx::WaitUntilReady();
        view = BattleView::Create(root, cam);
        Start(LevelGen::Generate(1));
    }
    void TearDown() override {
        view->End();
        battle.reset();
        Scene::DestroyAll();
        Sfx::Stop();
        TexGen::ResetForTests();
        Asset::DestroyAllForTests();
        PostFx::Stop();
        Audio::ResetForTests();
        Time::ResetForTests();
    }
    void Start(LevelData L, Loadout lo = {}) {
        auto next = std::make_unique<Battle>(std::move(L), lo);
        view->Begin(*next);
        battle = std::move(next);
    }
    // One frame of realSeconds at the current time scale, then the view's frame step.
    void Frame(float realSeconds) {
        Time::Advance(realSeconds);
        view->Frame();
    }
    // Effect voices playing (the first twelve sources Sfx adds; the music is the last).
    int PlayingVoices() const {
        int n = 0, seen = 0;
        for (const auto& c : root->Components())
            if (auto* s = dynamic_cast<AudioSource*>(c.get()); s && seen++ < Sfx::VoiceCount) n += s->IsPlaying();
        return n;
    }
    Fx Event(FxType t, float x = 18, float y = 40, int tint = 0, float a = 0) { return {t, x, y, a, tint}; }

    struct QuadShape {
        Vec2 center, right, up;
        Color32 color;
    };
    // Quad k of a batch as it was added (see QuadBatch::Quad's vertex order).
    static QuadShape QuadAt(const QuadBatch& q, int k) {
        const auto v = [&](int i) { return q.verts[static_cast<size_t>(4 * k + i)].XY(); };
        return {(v(0) + v(2)) / 2, (v(2) - v(1)) / 2, (v(1) - v(0)) / 2, q.colors[static_cast<size_t>(4 * k)]};
    }

    Node* root = nullptr;
    Camera* cam = nullptr;
    PostFx* post = nullptr;
    BattleView* view = nullptr;
    std::unique_ptr<Battle> battle;
};

}  // namespace lumo
