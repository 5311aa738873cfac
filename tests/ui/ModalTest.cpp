/*
 * Drives the stack of modal dialogs through a real canvas and simulated frames, checking what is
 * built, what is on top and which callbacks run. The fixture sets a layer before each test,
 * because Modal opens nothing without one. Its Open helper hooks both callbacks of a dialog to one
 * shared log, so the tests can compare the exact order of events. Dispose comes whenever a dialog
 * goes away, while close is reported only when that dialog itself is closed. Tweens and node
 * removal need frames to pass, so several checks step time first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UiFixture.h"
#include "engine/tween/Tweens.h"
#include "ui/Modal.h"
#include "ui/Ui.h"

namespace lumo {
namespace {

class ModalStack : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Ui::Stop();
        Modal::Stop();
        Ui::Rect("Screens", canvas);
        layer = Ui::Stretch(Ui::Rect("Modals", canvas), 0);
        Modal::SetLayer(layer);
    }
    // The callbacks capture the fixture, and GoogleTest runs TearDown before the fixture's members
    // are destroyed, so a dispose fired here still finds the log alive.
    void TearDown() override {
        UiFixture::TearDown();
        Modal::Stop();
    }
    // Needs a layer to be set, since the result is used without a null check. The title is
    // captured by value because the callbacks outlive this call.
    Modal* Open(const std::string& title, bool dismissable = true) {
        Modal* m = Modal::Open(title, Ui::Cyan, {900, 700}, dismissable);
        m->OnClose = [this, title] { log.push_back("close " + title); };
        m->OnDispose = [this, title] { log.push_back("dispose " + title); };
        return m;
    }
    RectTransform* layer = nullptr;
    std::vector<std::string> log;
};

TEST_F(ModalStack, OpenBuildsTheDialogAndPushesIt) {
    Modal* m = Open("PAUSED");
    EXPECT_EQ(Modal::Top(), m);
    Node* root = m->GetNode();
    EXPECT_EQ(root->Name(), "Modal PAUSED");
    EXPECT_EQ(root->Parent(), layer->GetNode());
    ASSERT_NE(root->Find("Dim"), nullptr);
    EXPECT_TRUE(root->Find("Dim")->GetComponent<Image>()->raycastTarget);
    EXPECT_EQ(m->Body->GetNode()->Name(), "Body");
    EXPECT_EQ(m->Body->SizeDelta(), (Vec2{900, 700}));
    ASSERT_NE(root->Find("Body/Line"), nullptr);
    ASSERT_NE(root->Find("Body/Close"), nullptr);
    EXPECT_EQ(RectOf(root->Find("Body/Close"))->AnchoredPosition(), (Vec2{-62, -62}));
    Label* title = root->Find("Body/Text")->GetComponent<Label>();
    EXPECT_EQ(title->text, "PAUSED");
    EXPECT_EQ(title->fontSizeMin, 30);
    // A dialog that cannot be dismissed gets no close button, and opening it leaves the first one
    // on the stack.
    EXPECT_FALSE(Open("VICTORY", false)->GetNode()->Find("Body/Close"));
    EXPECT_EQ(Modal::Stack().size(), 2u);
}

TEST_F(ModalStack, OpensAnimatedWhileTimeScaleIsZero) {
    Time::SetTimeScale(0);
    Modal* m = Open("PAUSED");
    EXPECT_FLOAT_EQ(m->Body->GetNode()->localScale.y, Modal::OpenScale);
    // The opening tween must advance on unscaled time. It is past half size after 4 frames and
    // exactly at full size after 12.
    Frames(4);
    const float mid = m->Body->GetNode()->localScale.y;
    EXPECT_GT(mid, 0.5f);
    Frames(8);
    EXPECT_FLOAT_EQ(m->Body->GetNode()->localScale.y, 1);
}

TEST_F(ModalStack, CloseDisposesThenClosesAndStopsTweensUnderTheDialog) {
    Modal* a = Open("A");
    Node* hidden = Ui::Rect("Hidden", a->Body)->GetNode();
    // A tween on an inactive child must be stopped too. If the cleanup skipped hidden nodes, this
    // five-second tween would survive and the count below would be 2.
    hidden->SetActive(false);
    Tweens::Scale(hidden, {2, 2, 1}, 5);
    Open("B");
    // A lies under B here, so closing must remove it from the middle of the stack and not simply
    // pop the top.
    a->Close();
    EXPECT_EQ(log, (std::vector<std::string>{"dispose A", "close A"}));
    EXPECT_EQ(Modal::Stack().size(), 1u);
    EXPECT_EQ(Modal::Top()->GetNode()->Name(), "Modal B");
    EXPECT_EQ(Tweens::ActiveTweens(), 1) << "only B's opening tween is left";
    a->Close();
    EXPECT_EQ(log.size(), 2u) << "a second close does nothing";
    Frame();
    EXPECT_EQ(layer->GetNode()->Find("Modal A"), nullptr);
}

TEST_F(ModalStack, BackClosesOnlyDismissableDialogs) {
    Modal* stuck = Open("DEFEAT", false);
    stuck->Back();
    EXPECT_EQ(Modal::Top(), stuck);
    EXPECT_TRUE(log.empty());
    Modal* pause = Open("PAUSED");
    pause->Back();
    EXPECT_EQ(Modal::Top(), stuck);
    EXPECT_EQ(log, (std::vector<std::string>{"dispose PAUSED", "close PAUSED"}));
}

TEST_F(ModalStack, CloseAllDisposesEveryDialogWithoutClosing) {
    Open("A");
    Open("B");
    Open("C");
    Modal::CloseAll();
    // Dialogs are disposed in the order they were opened, and no close entries appear between
    // them.
    EXPECT_EQ(log, (std::vector<std::string>{"dispose A", "dispose B", "dispose C"}));
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_EQ(Tweens::ActiveTweens(), 0);
}

TEST_F(ModalStack, TheCloseButtonAndTheDimReactAsExpected) {
    Modal* m = Open("SETTINGS");
    // Twelve frames let the opening animation finish, so the button is at its final place when it
    // is touched.
    Frames(12);
    // Touching the dim does nothing.
    Frame({{0, PointerPhase::Down, Screen({0, -900})}});
    // The body reaches only 350 units below the centre, so y = -900 lands on the dim.
    Frame({{0, PointerPhase::Up, Screen({0, -900})}});
    EXPECT_EQ(Modal::Top(), m);
    // The close button sits 62 units in from the body's top right corner.
    const Vec2 close{450 - 62, 350 - 62};
    // The point works out as (388, 288). Down and up on the same spot make the click.
    Frame({{0, PointerPhase::Down, Screen(close)}});
    Frame({{0, PointerPhase::Up, Screen(close)}});
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"dispose SETTINGS", "close SETTINGS"}));
}

TEST_F(ModalStack, WithoutALayerNothingOpensAndADestroyedLayerStillDisposes) {
    Open("A");
    Scene::Destroy(layer->GetNode());
    Frame();
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"dispose A"});
    EXPECT_EQ(Modal::Layer(), nullptr);
    // Calls Modal::Open directly, because the fixture's helper would use the null result.
    EXPECT_EQ(Modal::Open("B", Ui::Red, {100, 100}), nullptr);
}

}  // namespace
}  // namespace lumo
