#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ScreenFit.h"
#include "engine/core/Component.h"
#include "platform/AppRoot.h"
#include "shared/Version.h"

namespace lumo {

class AdaptiveScale;
class BattleView;
class Camera;
class Node;
class RectTransform;
class TextRequest;

// The one root of the running game: builds what lives as long as the application (camera with
// post-processing, canvas with a screen layer and a modal layer above it, save, audio, the battle
// view), starts the platform SDK and switches between the boot, home and game screens. Exactly one
// screen exists at a time; every switch runs Clear first, so dialogs never outlive their screen
// and time runs normally again. Reached everywhere through App::I. Main thread only.
//
// Every service that keeps state for the whole game (tweens, toasts, the UI kit, save, inventory,
// the coin toast, audio, post-processing, the game clock, the modal stack, the scene, the
// dispatcher, the SDK pieces) starts through one ordered lifetime that Launch begins and Shutdown
// ends in exact reverse; nothing else stops them.
//
// One frame, in this order: the input (the host's events, routed to the widgets); the screens and
// the dialogs (their Update); then the root's LateUpdate: the back key, the battle's step through
// the stage's BattleDriver, the HUD from the stepped state, the platform's queued calls (other
// threads' answers, the SDK's timers), the toasts and the tweens; then the drawing (the canvas
// lays out, the world renders at its scale, the UI at native pixels).
class App : public Component, public TarvoSDK::AppRoot {
public:
    static inline App* I = nullptr;
    static constexpr float RefWidth = ScreenFit::RefWidth;
    static constexpr float UnitPx = RefWidth / ScreenFit::ViewWidth;  // canvas units per world unit
    static constexpr int EndlessLevel = 101;
    static constexpr const char* Version = GameVersion.data();  // the one version the tools record too

    // How the game was launched; one value, kept for the run.
    struct Options {
        // Developer option (--autoaim): the game screen's battle aims itself, as the home screen's does.
        bool autoAim = false;
        // How the world's render scale is chosen (the UI always draws at the screen's pixels).
        // Fixed: the display's pixel cap, never changing, so headless captures and tests repeat.
        // Adaptive (a window, the browser): from the measured frame cost, between
        // ScreenFit::MinWorldScale and the cap, starting low on a software rasteriser.
        // Full (--full-res): every pixel.
        enum class WorldScale { Fixed, Adaptive, Full };
        WorldScale worldScale = WorldScale::Fixed;
        // Joins the host's threads that may still call into the SDK. Runs at shutdown once the SDK
        // bridge has let go of its host and no frame will run again, before the dispatcher they
        // call into goes.
        std::function<void()> joinHostThreads;
        // A replay file to watch once the home screen is reached (--replay FILE).
        std::string replayFile;
    };

    Camera* Cam = nullptr;
    BattleView* Stage = nullptr;
    RectTransform* ScreenLayer = nullptr;
    RectTransform* ModalLayer = nullptr;
    float CanvasHeight = 1920;
    Component* Current = nullptr;
    int SelectedLevel = 1;

    // Creates the root once (a second call does nothing), starts the services and builds the root,
    // installs the SDK bootstrap, shows the boot screen and starts the SDK.
    static void Launch(Options options);
    static void Launch();
    // The save's next level clamped to 1..101 (101 is the endless entry).
    static int MaxLevel();

    const Options& LaunchOptions() const { return options; }
    // The developer's auto-aim switched while running; a battle on the game screen follows at once.
    void SetAutoAim(bool on);

    void ShowBoot() override;
    void ShowHome() override;
    void StartLevel(int level);
    // Watches a recorded run on the replay screen; exit runs when the player leaves it (by default
    // the home screen). A file that cannot be played shows a toast and changes nothing: false.
    bool WatchReplay(const std::string& bytes, std::function<void()> exit = {});
    void Clear();

    // AppRoot: what the platform package needs of the root.
    bool IsBootScreenShowing() const override;
    void ShowToast(const std::string& text, const std::string& mergeKey) override;
    void HideAllToasts() override;
    void CloseGiftCodePanel() override;
    void MarkBackHandled() override;
    void ReadPackagedFile(const std::string& relativePath, int timeoutMs,
                          std::function<void(const FileAnswer&)> done) override;

    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    ~App() override;

    // Shuts the root down as the application's exit would (quit notice to the SDK, the screen
    // cleared, then every service stopped in reverse of its start, the root's objects with the
    // scene), so Launch can build it again in the same process: the scripted driver's restart, the
    // exit of the game and the tests use it. Safe to call when nothing runs.
    static void Shutdown();

    // Where the start-up went: the slow steps of the launch with their milliseconds, in order.
    std::string StartupReport() const;
    // The world's render scale now and how it is chosen ("0.52 adaptive, 0.35 to 0.79").
    std::string WorldScaleReport() const;

private:
    void StartServices();
    void BuildScene();
    void Back();
    void AnswerFiles();
    void StartWorldScale();
    void AdaptWorldScale();
    void Timed(const char* what, const std::function<void()>& step);
    RectTransform* NewScreenRect(const char* name);
    // Packaged files read on a worker thread; the root answers them from its frame, so a caller is
    // never called back from inside its own request. Unanswered ones go with the root.
    struct PendingFile {
        std::shared_ptr<TextRequest> request;
        std::function<void(const FileAnswer&)> done;
    };

    Options options;
    std::unique_ptr<AdaptiveScale> adaptiveScale;
    uint64_t frameCostSerial = 0;
    std::vector<PendingFile> pendingFiles;
    std::vector<std::pair<const char*, double>> startup;
    // Frame in which another component already consumed the back key (the gift-code panel).
    int64_t backHandledFrame = -1;
    Node* rootNode = nullptr;
    // The account whose progress the home screen last showed: a sign-out brings another one's,
    // and the player is told whose.
    std::string shownAccount;
    std::string shownAccountName;
    uint64_t pauseToken = 0;
    uint64_t quitToken = 0;
    uint64_t replacedToken = 0;
};

}  // namespace lumo
