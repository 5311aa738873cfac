#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "AppFixture.h"
#include "app/screens/BootScreen.h"
#include "app/screens/GameScreen.h"
#include "app/screens/HomeScreen.h"
#include "battle/Battle.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "ui/Modal.h"
#include "view/PostFx.h"

namespace lumo {

// Each pass runs one frame and then sleeps 10 ms, so the default 600 passes leave the host at
// least 6 seconds. Frames alone would use up the loop before its threads could answer.
bool AppFixture::UntilHome(int maxFrames) {
    // The host answers on its own threads in real time.
    for (int i = 0; i < maxFrames; ++i) {
        if (dynamic_cast<HomeScreen*>(App::I->Current)) return true;
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The last frame runs after the last check in the loop, so the screen is looked at once more.
    return dynamic_cast<HomeScreen*>(App::I->Current) != nullptr;
}

namespace {

int RootsNamed(const std::string& name) {
    int n = 0;
    // A destroyed root may still be in the list, so it is not counted.
    for (const auto& r : Scene::Roots())
        if (r->Name() == name && !r->IsDestroyed()) ++n;
    return n;
}

std::string TopTitle() { return Modal::Top() ? Modal::Top()->GetNode()->Name() : ""; }

using AppRoot = AppFixture;

TEST_F(AppRoot, LaunchTwiceCreatesNothingTheSecondTime) {
    App::Launch();
    App* first = App::I;
    const size_t roots = Scene::Roots().size();
    App::Launch();
    EXPECT_EQ(App::I, first);
    EXPECT_EQ(Scene::Roots().size(), roots);
    EXPECT_EQ(RootsNamed("[App]"), 1);
    EXPECT_TRUE(App::I->IsBootScreenShowing());
    EXPECT_EQ(App::BackHandledFrame, -1);
}

// MaxLevel is static and reads the save, so no launch is needed. Saved 0 and -4 rise to 1, and 150
// falls to 101.
TEST_F(AppRoot, MaxLevelIsTheSavedLevelClampedToTheEndlessEntry) {
    struct Case {
        int saved, expected;
    };
    for (const Case c : {Case{0, 1}, Case{-4, 1}, Case{1, 1}, Case{57, 57}, Case{101, 101}, Case{150, 101}}) {
        SaveManager::ResetForTests();
        SaveManager::Data().level = c.saved;
        EXPECT_EQ(App::MaxLevel(), c.expected) << "saved level " << c.saved;
    }
}

TEST_F(AppRoot, HomeClampsTheSelectionToWhatIsUnlocked) {
    SaveData d;
    d.level = 3;
    WriteSave(d);
    App::Launch();
    ASSERT_TRUE(UntilHome());
    EXPECT_EQ(App::I->SelectedLevel, 3);
    // ShowHome does the clamping: with level 3 unlocked, 50 becomes 3, 0 and -7 become 1, and 2
    // stays.
    for (const auto& [selected, expected] : {std::pair{50, 3}, std::pair{0, 1}, std::pair{-7, 1}, std::pair{2, 2}}) {
        App::I->SelectedLevel = selected;
        App::I->ShowHome();
        EXPECT_EQ(App::I->SelectedLevel, expected) << "selected " << selected;
    }
}

TEST_F(AppRoot, BackKeyFollowsTheScreenAndTheTopDialog) {
    App::Launch();
    Back();
    EXPECT_TRUE(App::I->IsBootScreenShowing()) << "back does nothing on the boot screen";
    EXPECT_EQ(Modal::Top(), nullptr);

    ASSERT_TRUE(UntilHome());
    Back();
    EXPECT_EQ(TopTitle(), "Modal JACK OUT?") << "back on home asks to quit";
    Back();
    EXPECT_EQ(Modal::Top(), nullptr) << "back closes the dismissable quit dialog";

    App::I->StartLevel(1);
    Frames(2);
    Back();
    EXPECT_EQ(TopTitle(), "Modal PAUSED");
    EXPECT_TRUE(PostFx::Paused);
    Back();
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_FALSE(PostFx::Paused) << "back on the pause dialog resumes";

    // Another component consumed the key in this frame (the one about to run): the root leaves it.
    ctx->RunFrames(1, 1.0f / 60.0f, [](int) {
        Input::FeedKey(Key::Escape, true);
        App::I->MarkBackHandled();
        // The mark is made before the frame begins, so one is added to move it onto the frame that
        // will see the key.
        ++App::BackHandledFrame;
    });
    EXPECT_EQ(Modal::Top(), nullptr);
}

TEST_F(AppRoot, EverySwitchClosesDialogsAndRestoresTime) {
    App::Launch();
    ASSERT_TRUE(UntilHome());
    App::I->StartLevel(2);
    Frames(1);
    auto* game = dynamic_cast<GameScreen*>(App::I->Current);
    ASSERT_NE(game, nullptr);
    game->Pause();
    ASSERT_TRUE(PostFx::Paused);
    App::I->ShowHome();
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_FALSE(PostFx::Paused);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    // The old game node is looked for only after a frame has run since the switch.
    Frames(1);
    EXPECT_EQ(App::I->ScreenLayer->GetNode()->Find("Game"), nullptr);
}

}  // namespace
}  // namespace lumo
