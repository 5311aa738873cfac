/*
 * Checks the easing curves and the tween system built on them. The easing tests evaluate curves
 * directly at chosen points. The timing tests start tweens on nodes of the fixture's canvas, run a
 * counted number of 1/60 s frames and read the node's state, the callbacks fired and the active
 * counts. Time moves only through those frames, so durations translate directly: 15 frames are
 * 0.25 s. The fixture resets tweens and the clock around each test, which keeps time scales and
 * endless loops from leaking into the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/ui/CanvasGroup.h"
#include "UiFixture.h"

namespace lumo {
namespace {

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

TEST(Eases, NamedEasesAtKnownPoints) {
    const double pi = 3.14159265358979;
    const double s = 1.70158;
    // The expected out-back curve is computed here independently. At 0.5 it gives 1 - 0.3377 +
    // 0.4254 = 1.0877, already above the end value, and it returns to exactly 1 at t = 1.
    auto outBack = [&](double t) { return 1 + (s + 1) * std::pow(t - 1, 3) + s * std::pow(t - 1, 2); };
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::InOutSine, 0.25f, static_cast<float>((1 - std::cos(pi * 0.25)) / 2)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutBack, 0.5f, static_cast<float>(outBack(0.5))},
        {Ease::OutBack, 0.8f, static_cast<float>(outBack(0.8))},
        {Ease::OutBack, 1.0f, 1.0f},
        {Ease::OutCubic, 0.0f, 0.0f},
    };
    for (const EaseCase& c : cases)
        EXPECT_NEAR(Eases::Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
    EXPECT_GT(Eases::Evaluate(Ease::OutBack, 0.7f), 1.0f) << "out-back overshoots";
    EXPECT_EQ(Eases::Default, Ease::OutQuad);
}

TEST(Eases, FlashMakesItsCountOfFlashesAndEndsByParity) {
    // Six flashes: up during the first, down during the second, ...; back at the start at the end.
    EXPECT_NEAR(Eases::Evaluate(Ease::Flash, 1.0f / 12, 6, 0), 0.5f, 1e-5f);
    // Sampling just before the boundary reads the end of a flash; at the boundary itself the next
    // flash begins.
    EXPECT_NEAR(Eases::Evaluate(Ease::Flash, 1.0f / 6 - 1e-4f, 6, 0), 1.0f, 1e-3f);
    EXPECT_NEAR(Eases::Evaluate(Ease::Flash, 2.0f / 6 - 1e-4f, 6, 0), 0.0f, 1e-3f);
    // An even count ends at 0 and an odd one at 1, exactly, even with a period that weakens the
    // flashes.
    EXPECT_EQ(Eases::Evaluate(Ease::Flash, 1, 6, 0.6f), 0.0f);
    EXPECT_EQ(Eases::Evaluate(Ease::Flash, 1, 5, 0.6f), 1.0f);
    // A period weakens later flashes: the fifth peak is lower than the first.
    EXPECT_LT(Eases::Evaluate(Ease::Flash, 5.0f / 6 - 1e-4f, 6, 0.6f), Eases::Evaluate(Ease::Flash, 1.0f / 6 - 1e-4f, 6, 0.6f));
}

class TweenTiming : public UiFixture {
protected:
    Node* Target() { return Box(canvas->GetNode(), "Target", {}, {100, 100})->GetNode(); }
    // n frames of 1/60 s of real time.
    void Run(int n) { Frames(n); }
};

TEST_F(TweenTiming, AScaleTweenEasesFromWhereItStartsToItsEnd) {
    Node* n = Target();
    n->localScale = {0.1f, 0.1f, 1};
    Tweens::Scale(n, {1, 1, 1}, 0.5f).SetEase(Ease::Linear);
    Run(15);
    // Halfway through 0.5 s, a linear tween from 0.1 to 1 stands at 0.1 + 0.9 / 2 = 0.55.
    EXPECT_NEAR(n->localScale.x, 0.55f, 1e-3f);
    Run(15);
    EXPECT_FLOAT_EQ(n->localScale.x, 1);
    EXPECT_EQ(Tweens::ActiveTweens(), 0);
}

TEST_F(TweenTiming, DelayThenStartCallbackThenCompletion) {
    Node* n = Target();
    std::vector<std::string> events;
    Tweens::MoveX(n, 300, 0.25f)
        .SetDelay(0.5f)
        .SetEase(Ease::Linear)
        .OnStart([&] { events.push_back("start"); })
        .OnComplete([&] { events.push_back("done"); });
    // The delay lasts 30 frames. The checks at 29 and 31 stay one frame clear of that boundary, so
    // float rounding in the summed time can't decide them. The tween ends at 0.75 s, and frame 46
    // is at 0.767 s.
    Run(29);
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(RectOf(n)->AnchoredPosition().x, 0);
    Run(2);
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    Run(15);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "done"}));
    EXPECT_FLOAT_EQ(RectOf(n)->AnchoredPosition().x, 300);
    EXPECT_FLOAT_EQ(RectOf(n)->AnchoredPosition().y, 0);
}

TEST_F(TweenTiming, YoyoLoopsGoThereAndBackForever) {
    Node* n = Target();
    // A loop count of -1 never runs out. One way takes 30 frames, so the scale is 2 at frame 30,
    // 1.5 at 45 and back at 1 at 60.
    Tweens::Scale(n, {2, 2, 1}, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Run(30);
    EXPECT_NEAR(n->localScale.x, 2, 1e-3f);
    Run(15);
    EXPECT_NEAR(n->localScale.x, 1.5f, 1e-3f);
    Run(15);
    EXPECT_NEAR(n->localScale.x, 1, 1e-3f);
    Run(600);
    EXPECT_EQ(Tweens::ActiveTweens(), 1);
}

TEST_F(TweenTiming, RestartLoopsJumpBackAndEndAfterTheirCount) {
    Node* n = Target();
    int done = 0;
    Tweens::Fade(n->AddComponent<CanvasGroup>(), 0, 0.5f).SetEase(Ease::Linear).SetLoops(2).OnComplete([&] { ++done; });
    // 0.75 s is halfway through the second loop, so alpha has jumped back to 1 and fallen to 0.5
    // again. Completion fires once for the whole tween, not once per loop.
    Run(45);
    EXPECT_NEAR(n->GetComponent<CanvasGroup>()->alpha, 0.5f, 1e-3f);
    Run(16);
    EXPECT_NEAR(n->GetComponent<CanvasGroup>()->alpha, 0, 1e-6f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTiming, UnscaledTweensRunWhileTimeScaleIsZero) {
    Node* a = Target();
    Node* b = Target();
    Time::SetTimeScale(0);
    Tweens::ScaleY(a, 0, 0.25f).SetUnscaled();
    Tweens::ScaleY(b, 0, 0.25f);
    // 20 frames are 0.333 s, longer than the tween. The unscaled one finishes while the scaled one
    // hasn't moved, and ScaleY leaves x alone.
    Run(20);
    EXPECT_FLOAT_EQ(a->localScale.y, 0);
    EXPECT_FLOAT_EQ(a->localScale.x, 1);
    EXPECT_FLOAT_EQ(b->localScale.y, 1);
}

TEST_F(TweenTiming, DestroyingTheTargetKillsItsTweensEvenWhenInactive) {
    Node* a = Target();
    Node* b = Target();
    b->SetActive(false);
    int completions = 0;
    Tweens::Scale(a, {2, 2, 1}, 1).OnComplete([&] { ++completions; });
    Tweens::Scale(b, {2, 2, 1}, 1).OnComplete([&] { ++completions; });
    Tweens::NewSequence(b).Append(Tweens::MoveY(b, 10, 1));
    Scene::Destroy(a);
    Scene::Destroy(b);
    // 1.5 s is past the end of each 1 s tween, so a survivor would have raised the completion
    // count.
    Run(90);
    EXPECT_EQ(Tweens::ActiveTweens(), 0);
    EXPECT_EQ(Tweens::ActiveSequences(), 0);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTiming, KillByTargetAndByTreeStopsWithoutCompleting) {
    Node* parent = Target();
    Node* child = Box(parent, "Child", {}, {10, 10})->GetNode();
    child->SetActive(false);
    int completions = 0;
    Tweens::Scale(parent, {2, 2, 1}, 1).OnComplete([&] { ++completions; });
    Tweens::Scale(child, {2, 2, 1}, 1).OnComplete([&] { ++completions; });
    // Kill returns how many tweens it stopped and leaves the parent's running. The child then gets
    // a new one, so KillTree finds two: the parent's and that of its inactive child.
    EXPECT_EQ(Tweens::Kill(child), 1);
    Tweens::Scale(child, {3, 3, 1}, 1);
    EXPECT_EQ(Tweens::KillTree(parent), 2);
    Run(70);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(parent->localScale.x, 1);
    // complete = true jumps to the end.
    Tweens::Scale(parent, {2, 2, 1}, 1).OnComplete([&] { ++completions; });
    // Completing happens inside the call: the end value and the callback are checked with no frame
    // in between.
    Tweens::Kill(parent, true);
    EXPECT_FLOAT_EQ(parent->localScale.x, 2);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTiming, SequencesAppendJoinIntervalAndCallbacksInOrder) {
    Node* n = Target();
    std::vector<std::string> events;
    n->localScale = {0.3f, 0.3f, 1};
    Sequence s = Tweens::NewSequence(n);
    s.Append(Tweens::Scale(n, {1.15f, 1.15f, 1}, 0.12f).SetEase(Ease::OutCubic))
        .Append(Tweens::Scale(n, {1, 1, 1}, 0.08f))
        .AppendInterval(0.3f)
        .AppendCallback([&] { events.push_back("held"); })
        .Append(Tweens::MoveY(n, 90, 0.2f).SetEase(Ease::InCubic))
        .Join(Tweens::Fade(n->AddComponent<CanvasGroup>(), 0, 0.2f))
        .SetUnscaled()
        .OnComplete([&] { events.push_back("done"); });
    // Appended steps add up, 0.12 + 0.08 + 0.3 + 0.2 = 0.7 s; the joined fade shares the move's
    // time and adds nothing. The callback sits at 0.5 s, after the interval.
    EXPECT_FLOAT_EQ(s.Duration(), 0.7f);
    // With scaled time stopped, progress shows that SetUnscaled on the sequence also drives the
    // steps inside it.
    Time::SetTimeScale(0);
    Run(8);  // 0.133 s: past the first step
    // The second step has run for 0.0133 of its 0.08 s. With an out-quad ease the scale is then
    // about 1.104, so this bound leaves little room.
    EXPECT_GT(n->localScale.x, 1.1f);
    Run(19);  // 0.45 s
    EXPECT_FLOAT_EQ(n->localScale.x, 1);
    EXPECT_TRUE(events.empty());
    Run(9);  // 0.6 s: the move and the fade run together
    EXPECT_EQ(events, std::vector<std::string>{"held"});
    EXPECT_GT(RectOf(n)->AnchoredPosition().y, 0);
    EXPECT_LT(n->GetComponent<CanvasGroup>()->alpha, 1);
    Run(7);
    EXPECT_EQ(events, (std::vector<std::string>{"held", "done"}));
    EXPECT_FLOAT_EQ(RectOf(n)->AnchoredPosition().y, 90);
    EXPECT_NEAR(n->GetComponent<CanvasGroup>()->alpha, 0, 1e-6f);
    EXPECT_EQ(Tweens::ActiveTweens(), 0);
    EXPECT_EQ(Tweens::ActiveSequences(), 0);
}

TEST_F(TweenTiming, CapacityIsReservedUpFrontAndReused) {
    Tweens::Reserve(400, 100);
    EXPECT_EQ(Tweens::TweenCapacity(), 400);
    EXPECT_EQ(Tweens::SequenceCapacity(), 100);
    Node* n = Target();
    // Each round fills all 400 slots and runs 0.167 s, longer than the 0.1 s tweens. The three
    // rounds start 1200 tweens, so the capacity can stay at 400 only if finished slots are reused.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 400; ++i) Tweens::Float(n, 0, 1, 0.1f, [](float) {});
        Run(10);
    }
    EXPECT_EQ(Tweens::TweenCapacity(), 400);
    EXPECT_EQ(Tweens::ActiveTweens(), 0);
}

}  // namespace
}  // namespace lumo
