/*
 * Gives dialog tests a canvas with a modal layer, and helpers that find, press and read what is
 * shown there. Setup resets the static services, builds the canvas, hands its layer to the modal
 * system and loads the save. Tests then open dialogs and step time by frames. Lookups by name walk
 * the active nodes under the layer, while lookups by text go through the labels of the whole
 * scene.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Graphics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "platform/SdkAccount.h"
#include "progress/ProgressTestSupport.h"
#include "progress/SaveManager.h"
#include "ui/Modal.h"
#include "ui/Ui.h"
#include "view/PostFx.h"
#include "view/Sfx.h"

namespace lumo::test {

// Dialogs opened on a modal layer of a 1080 x 1920 canvas (null backend), over a fresh save in a
// private data folder. Frame() runs one 1/60 s frame; the helpers find objects by name.
class DialogFixture : public ProgressTest {
protected:
    // The base runs first because it provides the data folder that the save is loaded from at the
    // end; TearDown goes the other way round.
    void SetUp() override {
        ProgressTest::SetUp();
        ResetStatics();
        Graphics::UseNullBackend();
        Graphics::SetScreenSize(1080, 1920);
        Node* root = Node::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
        canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
        layer = Ui::Stretch(Ui::Rect("Modals", root), 0);
        Modal::SetLayer(layer);
        SaveManager::Load();
    }
    void TearDown() override {
        ResetStatics();
        ProgressTest::TearDown();
    }
    // Runs before and after each test, so neither an earlier suite's leftovers nor this test's own
    // state carry over.
    static void ResetStatics() {
        Modal::Stop();
        Scene::DestroyAll();
        Tweens::Stop();
        Time::ResetForTests();
        Ui::Stop();
        Sfx::Stop();
        PostFx::Stop();
        TarvoSDK::SdkAccount::Stop();
    }

    void Frame() {
        Time::Advance(1.0f / 60);
        Scene::Update();
    }
    void Frames(float seconds) {
        // Rounds to the nearest whole frame: 0.33 s is 19.8 frames, so 20 are run. Zero runs none.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) Frame();
    }

    // The one active object of that name under the modal layer.
    Node* Find(const std::string& name) const {
        std::vector<Node*> found;
        Collect(layer->GetNode(), name, found);
        // None or several matches record a failure but do not stop the test: the caller gets null
        // or the first match.
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? nullptr : found[0];
    }
    // Records no failure, unlike Find, so a test can check that something is absent.
    bool Exists(const std::string& name) const {
        std::vector<Node*> found;
        Collect(layer->GetNode(), name, found);
        return !found.empty();
    }
    // The button must be on the named node itself, not on a child. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    void Press(const std::string& name) {
        Node* n = Find(name);
        ASSERT_NE(n, nullptr);
        ASSERT_NE(n->GetComponent<Button>(), nullptr) << name;
        n->GetComponent<Button>()->Press();
        Frame();
    }
    std::string TextOf(const std::string& name) const {
        Node* n = Find(name);
        Label* l = n ? n->GetComponentInChildren<Label>() : nullptr;
        return l ? l->text : "<no label>";
    }
    // Every label on screen that shows exactly this text (toasts included).
    static int Showing(const std::string& text) {
        std::vector<Label*> labels;
        Scene::Collect(labels);
        int n = 0;
        for (Label* l : labels)
            if (l->text == text && l->GetNode()->ActiveInHierarchy()) ++n;
        return n;
    }
    // Labels under the node whose text is this.
    static bool HasText(Node* under, const std::string& text) {
        // Climbs from each matching label through its parents, so a label on the node itself
        // counts, and so does an inactive one.
        std::vector<Label*> labels;
        Scene::Collect(labels);
        for (Label* l : labels)
            for (Node* p = l->GetNode(); p; p = p->Parent())
                if (p == under && l->text == text) return true;
        return false;
    }

    // Both belong to the scene and are valid only until ResetStatics destroys it.
    Canvas* canvas = nullptr;
    RectTransform* layer = nullptr;

private:
    static void Collect(Node* n, const std::string& name, std::vector<Node*>& out) {
        for (const auto& owned : n->Children()) {
            Node* c = owned.get();
            // Skips the whole subtree, so a child of a hidden node is not found.
            if (!c->ActiveInHierarchy() || c->IsDestroyed()) continue;
            if (c->Name() == name) out.push_back(c);
            // Goes on below a match too, so nested nodes of the same name are both collected, the
            // outer one first.
            Collect(c, name, out);
        }
    }
};

}  // namespace lumo::test
