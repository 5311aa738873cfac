/*
 * Drives toasts through their public calls and checks what the host then holds: its visible list,
 * its queue and its pool of views. A toast passes through phase 0 (fade-in), 1 (hold) and 2
 * (fade-out) as frames run, so a test that follows a toast's life waits for a stretch built from
 * the ToastConfig durations. Host and coin toast are global state, which is why the fixture stops
 * Ui and CoinToast before a test begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UiFixture.h"
#include "ui/CoinToast.h"
#include "ui/Toast.h"
#include "ui/ToastConfig.h"
#include "ui/ToastHost.h"
#include "ui/Ui.h"

namespace lumo {
namespace {

constexpr int Coin = 1;

// Makes distinct texts, such as "low 0" and "low 1". The tests that fill the screen and the queue
// need that, since the same text shown again without a key within a short time is refused.
std::string Numbered(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

class Toasts : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Ui::Stop();
        CoinToast::Stop();
    }
    void TearDown() override {
        UiFixture::TearDown();
        CoinToast::Stop();
    }
    static ToastHost* Host() { return ToastHost::Instance(); }
    static std::vector<std::string> VisibleTexts() {
        std::vector<std::string> out;
        for (const auto& e : Host()->Visible()) out.push_back(e->text);
        return out;
    }
    static ToastOptions Keyed(const std::string& key) {
        ToastOptions o;
        o.mergeKey = key;
        return o;
    }
    // Seconds of frames at 1/60 s.
    void Wait(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }
};

TEST_F(Toasts, CreditGainsMergeIntoOneToastAndAGainAfterItStartsAnew) {
    CoinToast::OnChanged(Coin, Coin, 0, 100);
    // One second carries the toast past its fade-in, so the second gain meets it in the hold. The
    // gains add up, 100 + 250 = 350, and the hold time goes back to 0.
    Wait(1.0f);
    CoinToast::OnChanged(Coin, Coin, 100, 350);
    ASSERT_EQ(VisibleTexts(), std::vector<std::string>{"coin +350"});
    const auto& e = *Host()->Visible().front();
    EXPECT_EQ(e.phase, 1);
    EXPECT_NEAR(e.phaseTime, 0, 1e-6f) << "the hold starts again";
    Wait(ToastConfig::HoldSeconds + ToastConfig::FadeOutSeconds + 0.1f);
    EXPECT_TRUE(Host()->Visible().empty());
    CoinToast::OnChanged(Coin, Coin, 350, 400);
    EXPECT_EQ(VisibleTexts(), std::vector<std::string>{"coin +50"});
    CoinToast::OnChanged(Coin, Coin, 400, 390);
    CoinToast::OnChanged(Coin, 100, 0, 5);
    EXPECT_EQ(VisibleTexts(), std::vector<std::string>{"coin +50"}) << "decreases and other items show nothing";
    // No frame has run since the +50 toast appeared, so this gain of 1000 merges into it and gives
    // 50 + 1000 = 1050. The loss of 10 before it was not subtracted.
    CoinToast::OnChanged(Coin, Coin, 400, 1400);
    EXPECT_EQ(VisibleTexts(), std::vector<std::string>{"coin +1,050"});
}

TEST_F(Toasts, AMergeDuringTheFadeInLeavesItRunning) {
    Toast::Show("Out of stock. Buy more in the shop", Keyed("stock"));
    Wait(0.05f);
    // Copied before the second Show. No frame runs between the two reads of alpha, so exact
    // equality shows that the merge neither restarted nor skipped the fade.
    const float alpha = Host()->Visible().front()->view->group->alpha;
    Toast::Show("Out of stock. Buy more in the shop", Keyed("stock"));
    const auto& e = *Host()->Visible().front();
    EXPECT_EQ(Host()->Visible().size(), 1u);
    EXPECT_EQ(e.phase, 0);
    EXPECT_EQ(e.view->group->alpha, alpha);
}

TEST_F(Toasts, InstallSubscribesOnce) {
    std::vector<CoinToast::Handler> subscribed;
    auto subscribe = [&](CoinToast::Handler h) { subscribed.push_back(std::move(h)); };
    EXPECT_TRUE(CoinToast::Install(Coin, subscribe));
    EXPECT_FALSE(CoinToast::Install(Coin, subscribe));
    ASSERT_EQ(subscribed.size(), 1u);
    subscribed[0](Coin, 10, 20);
    EXPECT_EQ(VisibleTexts(), std::vector<std::string>{"coin +10"});
}

TEST_F(Toasts, IdenticalTextsWithoutKeyAreThrottled) {
    EXPECT_TRUE(Toast::Show("Not enough credits").IsActive());
    Wait(0.2f);
    EXPECT_FALSE(Toast::Show("Not enough credits").IsActive());
    // Now 0.35 s after the accepted toast but just 0.15 s after the refused one. The refusal at
    // 0.2 s shows that the limit is longer than that, so a refused call cannot have restarted the
    // time.
    Wait(0.15f);
    EXPECT_TRUE(Toast::Show("Not enough credits").IsActive());
    EXPECT_EQ(Host()->Visible().size(), 2u);
    EXPECT_FALSE(Toast::Show("").IsActive());
}

TEST_F(Toasts, QueueHoldsEightByPriorityAndDropsTheRest) {
    for (int i = 0; i < 3; ++i) Toast::Show(Numbered("visible ", i));
    std::vector<ToastHandle> waiting;
    for (int i = 0; i < 2; ++i) waiting.push_back(Toast::Show(Numbered("low ", i)));
    ToastOptions urgent;
    urgent.priority = 5;
    // Goes in after two waiting toasts yet ends up at the front, because priority 5 beats the
    // default; equal priorities keep their order of arrival. With the five below, the queue holds
    // 2 + 1 + 5 = 8.
    waiting.push_back(Toast::Show("urgent", urgent));
    for (int i = 0; i < 5; ++i) waiting.push_back(Toast::Show(Numbered("more ", i)));
    EXPECT_EQ(Host()->Queued().size(), 8u);
    EXPECT_EQ(Host()->Queued().front()->text, "urgent");
    ToastHandle dropped = Toast::Show("one too many");
    EXPECT_FALSE(dropped.IsActive());
    EXPECT_EQ(Host()->Queued().size(), 8u);
    for (const ToastHandle& h : waiting) EXPECT_TRUE(h.IsActive());
    // The three go together after fade-in, hold and fade-out; the urgent one leaves the queue first.
    Wait(ToastConfig::FadeInSeconds + ToastConfig::HoldSeconds + ToastConfig::FadeOutSeconds - 0.1f);
    EXPECT_EQ(Host()->Visible().size(), 3u) << "a fourth waits while three are visible";
    // The wait above stopped 0.1 s short, so this one ends 0.05 s after the fade-out. Three places
    // come free together and three waiting toasts move up, leaving 8 - 3 = 5.
    Wait(0.15f);
    EXPECT_EQ(VisibleTexts(), (std::vector<std::string>{"urgent", "low 0", "low 1"}));
    EXPECT_EQ(Host()->Queued().size(), 5u);
}

TEST_F(Toasts, PoliciesWhenFull) {
    for (int i = 0; i < 3; ++i) Toast::Show(Numbered("t", i));
    ToastOptions drop;
    drop.queuePolicy = ToastQueuePolicy::DropIfFull;
    EXPECT_FALSE(Toast::Show("dropped", drop).IsActive());
    ToastOptions replace;
    replace.queuePolicy = ToastQueuePolicy::ReplaceOldest;
    // With three visible, this policy takes the place of the oldest, t0, at once instead of
    // queueing. The immediate toast below does the same to t1 and also starts in the hold at full
    // alpha.
    Toast::Show("replaced", replace);
    EXPECT_EQ(VisibleTexts(), (std::vector<std::string>{"t1", "t2", "replaced"}));
    ToastOptions now;
    now.immediate = true;
    Toast::Show("now", now);
    EXPECT_EQ(VisibleTexts(), (std::vector<std::string>{"t2", "replaced", "now"}));
    const auto& e = *Host()->Visible().back();
    EXPECT_EQ(e.phase, 1) << "no fade-in";
    EXPECT_EQ(e.view->group->alpha, 1);
    EXPECT_TRUE(Host()->Queued().empty());
}

TEST_F(Toasts, LongTextWrapsAndEndsInAnEllipsisAfterThreeLines) {
    const std::string longText =
        "Network error. Please check your connection and try again, and if that does not help wait a little and "
        "try once more, because the server may be busy right now";
    Toast::Show(longText);
    Frame();
    const ToastEntry& e = *Host()->Visible().front();
    const Label* l = e.view->label;
    EXPECT_TRUE(l->wordWrap);
    EXPECT_EQ(l->maxVisibleLines, 3);
    const float safeW = Host()->SafeRoot()->GetRect().width;
    const Vec2 size = e.view->rect->SizeDelta();
    EXPECT_NEAR(size.x, safeW * 0.8f, 0.01f);
    // Three lines of 54 * 1.25 = 67.5 plus 60 make 262.5; text beyond the third line adds no
    // height.
    EXPECT_NEAR(size.y, 54 * 1.25f * 3 + 60, 0.01f);
    Label* label = e.view->label;
    const TextLayout& layout = label->CurrentLayout();
    ASSERT_EQ(layout.Lines().size(), 3u);
    EXPECT_TRUE(layout.Lines().back().ellipsis);
    // A short text keeps its own width.
    Toast::Show("Redeemed successfully");
    Frame();
    const ToastEntry& s = *Host()->Visible().back();
    EXPECT_FALSE(s.view->label->wordWrap);
    EXPECT_LT(s.view->rect->SizeDelta().x, safeW * 0.8f);
    EXPECT_NEAR(s.view->rect->SizeDelta().x, s.view->label->PreferredWidth(), 0.01f);
}

TEST_F(Toasts, StackedToastsGlideApartAndKeepGoingWhilePaused) {
    Time::SetTimeScale(0);
    Toast::Show("first");
    Toast::Show("second");
    Toast::Show("third");
    Wait(1.0f);
    const auto& v = Host()->Visible();
    ASSERT_EQ(v.size(), 3u);
    const float h = v[2]->view->rect->SizeDelta().y;
    // The newest sits at the centre offset, older ones above it.
    EXPECT_NEAR(v[2]->view->rect->AnchoredPosition().y, 760, 0.5f);
    EXPECT_NEAR(v[1]->view->rect->AnchoredPosition().y, 760 + h + 18, 0.5f);
    EXPECT_NEAR(v[0]->view->rect->AnchoredPosition().y, 760 + 2 * (h + 18), 0.5f);
    EXPECT_EQ(v[0]->view->group->alpha, 1);
    Wait(ToastConfig::HoldSeconds);
    EXPECT_TRUE(Host()->Visible().empty()) << "faded out on unscaled time";
    EXPECT_EQ(Host()->PoolSize(), 3u);
    // The pool is reused.
    Toast::Show("again");
    EXPECT_EQ(Host()->PoolSize(), 2u);
}

TEST_F(Toasts, HideAllClearByKeyAndHandleClose) {
    Toast::Show("a", Keyed("redeem"));
    ToastHandle b = Toast::Show("b");
    Toast::Show("c");
    ToastHandle queuedD = Toast::Show("d", Keyed("redeem"));
    // Clears by key in both places, the visible a and the queued d, and does so at once, without a
    // fade. Close on a handle is gentler: it moves the toast to phase 2, and the toast leaves
    // after the fade-out.
    Toast::ClearByKey("redeem");
    EXPECT_EQ(VisibleTexts(), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(queuedD.IsActive());
    b.Close();
    EXPECT_EQ(Host()->Visible().front()->phase, 2);
    Wait(ToastConfig::FadeOutSeconds + 0.05f);
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(VisibleTexts(), std::vector<std::string>{"c"});
    Toast::HideAll();
    EXPECT_TRUE(Host()->Visible().empty());
}

TEST_F(Toasts, AChangeOfWorldDropsWhatDoesNotPersistAndANewHostFollowsTheOld) {
    ToastOptions keep;
    keep.persistAcrossScenes = true;
    Toast::Show("goes");
    Toast::Show("stays", keep);
    Scene::UnloadWorld();
    EXPECT_EQ(VisibleTexts(), std::vector<std::string>{"stays"});
    ToastHost* old = Host();
    Scene::Destroy(old->GetNode());
    Frame();
    EXPECT_FALSE(ToastHost::HasInstance());
    // Show is what brings the new host into being: HasInstance is false before it and true after
    // it. The old pointer is dead by now and must not be used.
    ToastHandle h = Toast::Show("new host");
    EXPECT_TRUE(h.IsActive());
    EXPECT_TRUE(ToastHost::HasInstance());
    EXPECT_EQ(ToastHost::Instance()->GetNode()->Name(), "[ToastHost]");
}

}  // namespace
}  // namespace lumo
