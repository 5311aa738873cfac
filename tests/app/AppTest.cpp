/*
 * Runs the game through real frames and checks how its root object moves between boot, home and
 * play, answers the back key, limits levels and shuts down. A test that needs a save writes it
 * before launching, then launches and runs frames until home is the current screen. Simulated
 * frames and the host's own threads advance on different clocks, so that wait also spends real
 * time. Later checks read static state such as the current screen, the top dialog and the game
 * clock, which screen switches and key presses change.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "AppFixture.h"
#include "app/screens/BootScreen.h"
#include "app/screens/GameScreen.h"
#include "app/screens/HomeScreen.h"
#include "battle/Battle.h"
#include "engine/core/GameClock.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/dispatch/MainThreadDispatcher.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "ui/Modal.h"
#include "view/PostFx.h"

namespace lumo {

bool AppFixture::UntilHome(int maxFrames) {
    // The host answers on its own threads in real time.
    for (int i = 0; i < maxFrames; ++i) {
        // Tested before a frame is run, so a game already at home returns without advancing time.
        if (dynamic_cast<HomeScreen*>(App::I->Current)) return true;
        Frames(1);
        // A frame advances simulated time only. Without the sleep, all 600 default frames could
        // run out before the host's threads had answered; with it the wait lasts at least 6 s of
        // real time before giving up.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The last frame of the loop may be the one that brought home up, so the screen is tested once
    // more.
    return dynamic_cast<HomeScreen*>(App::I->Current) != nullptr;
}

namespace {

// A root already marked destroyed can still be in the list, so it is not counted.
int RootsNamed(const std::string& name) {
    int n = 0;
    for (const auto& r : Scene::Roots())
        if (r->Name() == name && !r->IsDestroyed()) ++n;
    return n;
}

// Consumes the back key in its own Update, as the gift-code panel does.
class BackEater : public Component {
public:
    void Update() override {
        if (Input::GetKeyDown(Key::Escape)) App::I->MarkBackHandled();
    }
};

// With no dialog open this gives an empty string, so a title check fails with a readable message
// instead of dereferencing null.
std::string TopTitle() { return Modal::Top() ? Modal::Top()->GetNode()->Name() : ""; }

using AppRoot = AppFixture;

TEST_F(AppRoot, LaunchTwiceCreatesNothingTheSecondTime) {
    Launch();
    App* first = App::I;
    const size_t roots = Scene::Roots().size();
    Launch();
    EXPECT_EQ(App::I, first);
    EXPECT_EQ(Scene::Roots().size(), roots);
    EXPECT_EQ(RootsNamed("[App]"), 1);
    EXPECT_TRUE(App::I->IsBootScreenShowing());
}

TEST_F(AppRoot, MaxLevelIsTheSavedLevelClampedToTheEndlessEntry) {
    struct Case {
        int saved, expected;
    };
    // Both ends of 1 to 101 are covered from inside and outside: -4 and 0 rise to 1, 150 drops to
    // 101, and 1, 57 and 101 stay. No launch is needed, as the level is set directly in the save
    // data.
    for (const Case c : {Case{0, 1}, Case{-4, 1}, Case{1, 1}, Case{57, 57}, Case{101, 101}, Case{150, 101}}) {
        SaveManager::Stop();
        SaveManager::Data().level = c.saved;
        EXPECT_EQ(App::MaxLevel(), c.expected) << "saved level " << c.saved;
    }
}

TEST_F(AppRoot, HomeClampsTheSelectionToWhatIsUnlocked) {
    SaveData d;
    d.level = 3;
    WriteSave(d);
    Launch();
    ASSERT_TRUE(UntilHome());
    EXPECT_EQ(App::I->SelectedLevel, 3);
    // With level 3 saved, the selection is held in 1 to 3 when home is shown: 50 becomes 3, -7
    // becomes 1 and 2 is kept.
    for (const auto& [selected, expected] : {std::pair{50, 3}, std::pair{0, 1}, std::pair{-7, 1}, std::pair{2, 2}}) {
        App::I->SelectedLevel = selected;
        App::I->ShowHome();
        EXPECT_EQ(App::I->SelectedLevel, expected) << "selected " << selected;
    }
}

TEST_F(AppRoot, BackKeyFollowsTheScreenAndTheTopDialog) {
    Launch();
    Back();
    EXPECT_TRUE(App::I->IsBootScreenShowing()) << "back does nothing on the boot screen";
    EXPECT_EQ(Modal::Top(), nullptr);

    ASSERT_TRUE(UntilHome());
    // Each Back() runs a press frame and a release frame, so the next call counts as a new press.
    Back();
    EXPECT_EQ(TopTitle(), "Modal JACK OUT?") << "back on home asks to quit";
    Back();
    EXPECT_EQ(Modal::Top(), nullptr) << "back closes the dismissable quit dialog";

    App::I->StartLevel(1);
    Frames(2);
    Back();
    EXPECT_EQ(TopTitle(), "Modal PAUSED");
    EXPECT_TRUE(GameClock::Paused());
    Back();
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_TRUE(GameClock::Paused()) << "play goes on after the 3-2-1, not at once";
    // Three beats turned into frames at 60 per second. The cast drops any fraction, and the two
    // extra frames make sure the count has ended.
    Frames(static_cast<int>(3 * GameScreen::CountBeat * 60) + 2);
    EXPECT_FALSE(GameClock::Paused()) << "back on the pause dialog resumes after the count";

    // Another component consumed the key in this frame: the root leaves it.
    Node* eater = Node::Create("Back Eater");
    eater->AddComponent<BackEater>();
    Back();
    // Play is running again here, so an unmarked press would have opened the pause dialog as it
    // did above.
    EXPECT_EQ(Modal::Top(), nullptr);
    Scene::Destroy(eater);
}

TEST_F(AppRoot, EverySwitchClosesDialogsAndRestoresTime) {
    Launch();
    ASSERT_TRUE(UntilHome());
    App::I->StartLevel(2);
    Frames(1);
    auto* game = dynamic_cast<GameScreen*>(App::I->Current);
    ASSERT_NE(game, nullptr);
    game->Pause();
    ASSERT_TRUE(GameClock::Paused());
    // Leaves the level with the pause dialog still open, so the switch itself has to close it and
    // start the clock again.
    App::I->ShowHome();
    EXPECT_EQ(Modal::Top(), nullptr);
    EXPECT_FALSE(GameClock::Paused());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    Frames(1);
    EXPECT_EQ(App::I->ScreenLayer->GetNode()->Find("Game"), nullptr);
}

// The host's threads are joined once the SDK has let go of its host and no frame will run, but
// while the dispatcher they call into and the root's objects still exist; then everything goes,
// and a second launch starts from nothing.
TEST_F(AppRoot, ShutdownJoinsTheHostBetweenTheSdkAndTheDispatcher) {
    // The starting values fail the checks below, so a callback that is never called cannot pass: a
    // handler count of -1 is not 0.
    struct Seen {
        bool joined = false;
        int sdkHandlers = -1;
        bool dispatcher = false;
        bool root = false;
    } seen;
    for (int launch = 0; launch < 2; ++launch) {
        App::Options options;
        options.joinHostThreads = [&seen] {
            DesktopSdk::DesktopHost::JoinRetired();
            seen.joined = true;
            seen.sdkHandlers = TarvoSDK::TarvoSdkBridge::HandlerCount();
            seen.dispatcher = MainThreadDispatcher::IsInitialized();
            seen.root = RootsNamed("[App]") == 1;
        };
        // Called directly because the fixture's Launch would replace joinHostThreads with its own
        // callback.
        App::Launch(std::move(options));
        ASSERT_TRUE(UntilHome()) << "launch " << launch;
        App::Shutdown();
        EXPECT_TRUE(seen.joined);
        EXPECT_EQ(seen.sdkHandlers, 0) << "the bridge still had its handlers when the host was joined";
        EXPECT_TRUE(seen.dispatcher) << "the dispatcher went before the host's threads were joined";
        EXPECT_TRUE(seen.root) << "the scene went before the host's threads were joined";
        EXPECT_FALSE(MainThreadDispatcher::IsInitialized());
        EXPECT_TRUE(Scene::Roots().empty());
        EXPECT_EQ(App::I, nullptr);
        // Cleared so the second round cannot pass on what the first one recorded.
        seen = {};
    }
}

}  // namespace
}  // namespace lumo
