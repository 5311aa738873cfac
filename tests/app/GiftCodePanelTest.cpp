/*
 * Drives the gift code panel on a real canvas that is rendered offscreen, from typing a code to
 * the toast with the outcome. Most tests use a fake host: they raise its answer themselves and
 * move a test clock, so time-outs need no waiting. The picture test uses the desktop host, which
 * answers from its own threads in real time, so it steps frames until the answer is in. Key
 * presses and text are fed inside a frame, and the toasts the root has collected are passed on to
 * the toast host after that.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/dialogs/GiftCodePanel.h"
#include "engine/core/Asset.h"
#include "engine/core/Input.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/PngWriter.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextInput.h"
#include "platform/PlatformFixture.h"
#include "ui/Toast.h"

namespace lumo::test {
namespace {

// The panel on a real canvas, against the fake host (behaviour) or the desktop host (pictures).
class Panel : public PlatformTest {
protected:
    // One context serves the whole suite, while the scene on it is built again for each test. It
    // stays null if none can be created, and the tests are then skipped.
    static inline OffscreenContext* ctx = nullptr;
    Canvas* canvas = nullptr;
    size_t toastsShown = 0;

    static void SetUpTestSuite() { ctx = OffscreenContext::Create(540, 1170).release(); }
    // Nodes and assets go first, while the graphics context they were made with still exists. The
    // pointer was released from its owner at set-up, so it is deleted by hand here.
    static void TearDownTestSuite() {
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
        delete ctx;
        ctx = nullptr;
    }

    void SetUp() override {
        // Comes before the skip, because googletest runs TearDown even for a skipped test and the
        // base class must have been set up by then.
        PlatformTest::SetUp();
        if (!ctx) GTEST_SKIP() << "no GLES 3 offscreen context (EGL surfaceless Mesa) on this machine";
        Node* camNode = Node::Create("Main Camera");
        auto* cam = camNode->AddComponent<Camera>();
        cam->orthographicSize = 39;
        camNode->localPosition = {18, 39, -10};
        cam->backgroundColor = {0.02f, 0.024f, 0.06f, 1};
        cam->MakeMain();
        Node* c = Node::Create("Canvas");
        c->SetLayer(5);
        canvas = c->AddComponent<Canvas>();
        canvas->sortingOrder = 100;
        Node* home = Node::Create("Home", c);
        auto* rt = home->AddComponent<RectTransform>();
        // Anchors from corner to corner with no extra size stretch Home over the whole canvas, so
        // the title gives the panel something to lie on.
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        auto* title = home->AddComponent<Label>();
        title->text = "LUMO VELDRIX";
        title->fontSize = 96;
        title->bold = true;
        title->alignment = TextAnchor::UpperCenter;
        title->margins.top = 260;
        title->color = {0, 0.898f, 1, 0.5f};
    }

    void TearDown() override {
        // The open panel, the tweens and the text input are reached through static calls and would
        // otherwise reach into the next test.
        GiftCodePanel::CloseIfOpen();
        Tweens::Stop();
        TextInput::ResetForTests();
        PlatformTest::TearDown();
    }

    void Frames(int n, std::function<void(int)> before = {}) {
        ctx->RunFrames(n, 1.0f / 60, [&](int i) {
            // Must come before the callback, so that the text a test feeds belongs to the frame
            // about to run.
            TextInput::BeginFrame();  // as the window host does at the start of each frame
            if (before) before(i);
            // The application root hands its toasts to the toast host.
            for (; toastsShown < root.toasts.size(); ++toastsShown) {
                // toastsShown lives in the fixture, so a toast is handed over once however many
                // calls to Frames follow.
                ToastOptions o;
                o.mergeKey = root.toasts[toastsShown].second;
                Toast::Show(root.toasts[toastsShown].first, o);
            }
        });
    }
    // Frames until the desktop host's answer has arrived (its threads run on real time; a loaded
    // machine may take a while).
    template <typename F>
    bool FramesUntil(F done) {
        // A steady clock is not moved by changes to the system time. The condition is asked once
        // more on return, so an answer that arrives with the last frame still counts.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Frames(1);
            // Gives the threads of the host time to work instead of spinning through frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void Type(const std::string& text) {
        // The text goes to whichever field has the focus, so a test has to focus the input first
        // if it has lost it.
        Frames(1, [&](int) { TextInput::FeedText(text); });
    }
    // Press and release fall into separate frames, so the panel sees a whole key stroke and the
    // key is not left held for the next step.
    void PressBack() {
        Frames(1, [](int) { Input::FeedKey(Key::Escape, true); });
        Frames(1, [](int) { Input::FeedKey(Key::Escape, false); });
    }
    GiftCodePanel* OpenPanel() {
        GiftCodePanel* p = GiftCodePanel::OpenUnder(canvas->GetNode());
        Frames(2);
        return p;
    }
    // Whether any pixel of the box (x, and y from the bottom) is near white.
    bool WhiteTextIn(int x0, int x1, int y0, int y1) const {
        const std::vector<Color32> px = ctx->ReadPixels();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Rows are counted from the bottom, and the upper ends x1 and y1 are not included.
                // The box has to lie within the picture, as the index is not checked. The title
                // behind the panel is cyan and has next to no red, so it cannot pass for white
                // text.
                const Color32 c = px[static_cast<size_t>(y) * static_cast<size_t>(ctx->Width()) + static_cast<size_t>(x)];
                if (c.r > 200 && c.g > 200 && c.b > 200) return true;
            }
        return false;
    }
    void Shot(const std::string& name) {
        // Pictures are written only if the variable names a folder; otherwise the test runs the
        // same steps and leaves no files.
        const char* dir = std::getenv("LUMO_SHOTS_DIR");
        if (!dir) return;
        std::filesystem::create_directories(dir);
        // The screen shows colour only; the framebuffer's alpha would make the PNG see-through.
        std::vector<Color32> px = ctx->ReadPixels();
        for (Color32& c : px) c.a = 255;
        WritePng(std::string(dir) + "/" + name + ".png", ctx->Width(), ctx->Height(), px);
    }
};

TEST_F(Panel, FindsItsPartsFocusesTheInputAndOpensOnce) {
    StartSignedIn();
    GiftCodePanel* p = OpenPanel();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->Input(), nullptr);
    ASSERT_NE(p->Claim(), nullptr);
    ASSERT_NE(p->CloseButton(), nullptr);
    EXPECT_TRUE(p->Input()->IsFocused());
    EXPECT_TRUE(TextInput::Wanted()) << "the on-screen keyboard is asked for";
    EXPECT_EQ(p->Input()->characterLimit, GiftCodeService::MaxLength);
    // A second open while the panel is up gives null and leaves the first one in place.
    EXPECT_EQ(GiftCodePanel::OpenUnder(canvas->GetNode()), nullptr);
    EXPECT_EQ(Scene::FindByName("TarvoSdkGiftCode"), p->GetNode());
}

TEST_F(Panel, WhileARequestIsOutOnlyTheTimeOutLetsThePlayerLeave) {
    StartSignedIn();
    SdkTiming::Current().redeemTimeoutMs = 60000;
    GiftCodePanel* p = OpenPanel();
    Type("LUMO2026");
    p->Claim()->Press();
    ASSERT_EQ(FakeHost::CallsNamed("redeemCode").size(), 1u);
    // Only the start of the call is compared: the code has to come first, and the arguments after
    // it are left open.
    EXPECT_EQ(FakeHost::CallsNamed("redeemCode")[0].rfind("redeemCode(LUMO2026,", 0), 0u);
    EXPECT_FALSE(p->Claim()->interactable);
    EXPECT_FALSE(p->CloseButton()->interactable);
    EXPECT_FALSE(p->Input()->interactable);
    // Three ways to act while the request is out: claim again, the back key and a direct Close.
    // None may get through, or the answer could meet a closed panel or a code could be sent twice.
    p->Claim()->Press();
    PressBack();
    p->Close();
    Frames(1);
    EXPECT_EQ(GiftCodePanel::Current(), p) << "close, back and claim do nothing while busy";
    EXPECT_EQ(FakeHost::CallsNamed("redeemCode").size(), 1u);
    // The answer is lost: after the time-out the player may leave, but not claim again.
    clockMs += 60000;
    // The test clock has just moved on by the full 60000 ms; the panel takes note of it in its
    // next frame.
    Frames(1);
    EXPECT_TRUE(p->CloseButton()->interactable);
    EXPECT_FALSE(p->Claim()->interactable);
    PressBack();
    EXPECT_EQ(GiftCodePanel::Current(), nullptr);
}

TEST_F(Panel, SuccessClearsTheInputAndFailureRefocusesIt) {
    StartSignedIn();
    GiftCodePanel* p = OpenPanel();
    Type("GOOD");
    p->Claim()->Press();
    // Plays the part of the host's answer. The frame after it lets the panel take in the result.
    RaiseFromHost("RedeemResult", Json::Object("ok", true, "transactionKey", "t1", "rewardJson", "{\"coin\":5}"));
    Frames(1);
    EXPECT_EQ(p->Input()->Text(), "");
    EXPECT_FALSE(p->Input()->IsFocused());
    EXPECT_TRUE(p->Claim()->interactable);
    p->Input()->Focus();  // the player taps the field again
    Type("BAD");
    p->Claim()->Press();
    RaiseFromHost("RedeemResult", Json::Object("ok", false, "errorCode", "REDEEM_INVALID_CODE"));
    Frames(1);
    // A refused code stays in the field with the focus on it, so the player can correct it without
    // typing it all again.
    EXPECT_EQ(p->Input()->Text(), "BAD");
    EXPECT_TRUE(p->Input()->IsFocused());
    EXPECT_EQ(root.toasts.back().first, "This gift code is not valid");
}

TEST_F(Panel, AnEmptyClaimIsRefusedLocallyAndBackClosesAnIdlePanel) {
    StartSignedIn();
    GiftCodePanel* p = OpenPanel();
    // Nothing has been typed, so the claim ends with a toast and no request is left open; that is
    // why the back key works at once.
    p->Claim()->Press();
    EXPECT_EQ(root.toasts.back().first, "Enter a gift code first");
    EXPECT_TRUE(p->Input()->IsFocused());
    PressBack();
    EXPECT_EQ(GiftCodePanel::Current(), nullptr);
}

// Pictures of the panel against the desktop host: open, typing, waiting, and each outcome.
TEST_F(Panel, Pictures) {
    // The desktop host works in real time, so the test clock, which moves only by hand, is taken
    // out.
    SdkTiming::Current().nowMs = nullptr;
    SdkTiming::Current().dispatchTimeoutMs = 2000;
    // The desktop host has to be registered under the bridge's name before the SDK is installed
    // and started.
    DesktopSdk::DesktopHost::Register(TarvoSdkBridge::BridgeClassName);
    SdkBootstrap::Install(root);
    SdkBootstrap::Begin();
    // Each code leads to one outcome. The equal latency bounds fix the wait at 200 ms, which
    // leaves time for the waiting picture. LAUNCHDAY expires 1000 ms after the Unix epoch and so
    // is long past. EMPTYBOX holds only a reward named nothing, which is refused as invalid.
    root.Answer(true,
                "{\"desktopHost\":{\"bootstrapDelayMs\":1,\"redeemLatencyMinMs\":200,\"redeemLatencyMaxMs\":200,"
                "\"codes\":{\"LUMO2026\":{\"rewards\":{\"coin\":500}},\"BETA\":{\"rewards\":{\"coin\":5},\"ended\":true},"
                "\"LAUNCHDAY\":{\"rewards\":{\"coin\":5},\"expiresAtUnixMs\":1000},"
                "\"EMPTYBOX\":{\"rewards\":{\"nothing\":1}}}}}");
    ASSERT_TRUE(FramesUntil([] { return SdkAccount::IsReady(); }));
    GiftCodePanel* p = GiftCodePanel::OpenUnder(canvas->GetNode());
    Frames(4);
    Shot("panel_opening");
    Frames(30);
    // The box must hold no white before typing, or the same check after it would not show that the
    // typed code is drawn.
    EXPECT_FALSE(WhiteTextIn(90, 300, 640, 670));
    Shot("panel_open");
    Type("LUMO");
    Frames(3);
    Type("2026");
    Frames(20);
    EXPECT_TRUE(WhiteTextIn(90, 300, 640, 670)) << "the typed code shows in the field";
    Shot("panel_typing");
    // An ASSERT that fails in here leaves only the lambda, so the calls after it still run.
    auto claimAndShoot = [&](const std::string& code, const std::string& name, const std::string& expected) {
        p->Input()->SetText(code);
        p->Claim()->Press();
        Frames(2);
        if (name == "outcome_success") Shot("panel_waiting");
        ASSERT_TRUE(FramesUntil([] { return !GiftCodeService::Busy(); }));
        Frames(45);  // the toast fades in
        EXPECT_EQ(root.toasts.back().first, expected);
        Shot(name);
    };
    claimAndShoot("LUMO2026", "outcome_success", "Redeemed successfully");
    // Relies on the call before it: the same code is refused only because it has just been
    // redeemed.
    claimAndShoot("LUMO2026", "outcome_used", "You have already used this gift code");
    claimAndShoot("NOPE", "outcome_invalid", "This gift code is not valid");
    claimAndShoot("LAUNCHDAY", "outcome_expired", "This gift code has expired");
    claimAndShoot("BETA", "outcome_ended", "This gift code event has ended");
    claimAndShoot("EMPTYBOX", "outcome_reward_invalid", "Redeem failed. Reward is invalid");
    // Spaces alone count as an empty code.
    p->Input()->SetText("   ");
    p->Claim()->Press();
    Frames(24);
    EXPECT_EQ(root.toasts.back().first, "Enter a gift code first");
    Shot("outcome_empty");
    // Of all the claims only the first LUMO2026 pays out; the repeat and the four refused codes
    // add nothing to the 500.
    EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins + 500);
}

}  // namespace
}  // namespace lumo::test
