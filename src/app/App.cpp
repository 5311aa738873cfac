#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "app/PlayerSettings.h"
#include "app/SceneRoot.h"
#include "app/StageCamera.h"
#include "app/dialogs/DialogText.h"
#include "battle/Replay.h"
#include "app/dialogs/GiftCodePanel.h"
#include "app/dialogs/Modals.h"
#include "app/screens/BootScreen.h"
#include "app/screens/GameScreen.h"
#include "app/screens/HomeScreen.h"
#include "app/screens/ReplayScreen.h"
#include "engine/core/Application.h"
#include "engine/core/GameClock.h"
#include "engine/core/Input.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/TextRequest.h"
#include "engine/core/Time.h"
#include "engine/gfx/AdaptiveScale.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "ui/ToastHost.h"
#include "ui/ToastOptions.h"
#include "engine/dispatch/MainThreadDispatcher.h"
#include "platform/CloudSave.h"
#include "platform/GiftCodeService.h"
#include "platform/SdkAccount.h"
#include "platform/SdkBootstrap.h"
#include "platform/SdkTimers.h"
#include "platform/TarvoSdkBridge.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"
#include "shared/MathUtil.h"
#include "shared/Storage.h"
#include "ui/CoinToast.h"
#include "ui/Modal.h"
#include "ui/SafeAreaFit.h"
#include "ui/Toast.h"
#include "ui/Ui.h"
#include "view/PostFx.h"
#include "view/Sfx.h"
#include "view/TexGen.h"
#include "view/battle/BattleView.h"

namespace lumo {

namespace {

// The running services, owned by the root's static side: the root object itself goes with the
// scene, which may happen before Shutdown (a host tears its scene down before its context).
Lifetime lifetime;

}  // namespace

void App::Launch() { Launch(Options{}); }

void App::Launch(Options options) {
    if (I) return;
    Node* root = Node::Create("[App]");
    I = root->AddComponent<App>();
    I->rootNode = root;
    I->options = std::move(options);
    I->StartServices();
    I->ShowBoot();
    TarvoSDK::SdkBootstrap::Begin();
}

int App::MaxLevel() { return Clamp(SaveManager::Data().level, 1, EndlessLevel); }

void App::Timed(const char* what, const std::function<void()>& step) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - t0;
    startup.push_back({what, ms.count()});
}

std::string App::StartupReport() const {
    std::string out;
    for (const auto& [what, ms] : startup) {
        char part[96];
        std::snprintf(part, sizeof part, "%s%s %.0f ms", out.empty() ? "" : ", ", what, ms);
        out += part;
    }
    return out;
}

// Each service stops in exact reverse of this order. The scene's objects use everything started
// before it, so they go first of those; the SDK pieces sit on the dispatcher and the host's threads,
// which are joined only once the bridge has let go of the host.
void App::StartServices() {
    Application::SetTargetFrameRate(60);
    lifetime.Start("world scale", [this] { StartWorldScale(); }, [] { Graphics::SetWorldScale(1); });
    // Vertical sync and multi-sampling are host settings here, both off; the desktop never sleeps
    // the screen while the window has focus.
    // The root steps the tweens and the toasts itself, at their place in the frame.
    lifetime.Start("tweens", [] {
        Tweens::Reserve(400, 100);
        Tweens::SetSteppedByOwner(true);
    }, Tweens::Stop);
    lifetime.Start("toasts", [] { ToastHost::SetSteppedByOwner(true); }, [] { ToastHost::SetSteppedByOwner(false); });
    lifetime.Start("ui kit", [] {
        Ui::SetArt({[](std::string_view name) { return TexGen::Icon(name); }, [] { return TexGen::Dot(); },
                    [] { return TexGen::White(); }, [](std::string_view sound) { Sfx::Play(sound); }});
    }, Ui::Stop);
    lifetime.Start("save", [this] { Timed("save", [] { SaveManager::Load(); }); }, SaveManager::Stop);
    lifetime.Start("inventory", {}, Inventory::Stop);
    lifetime.Start("coin toast", [] {
        CoinToast::Install(ItemIds::Coin, [](CoinToast::Handler h) {
            Inventory::Changed.Add([h](const ItemChange& c) { h(c.itemId, c.oldValue, c.newValue); });
        });
    }, CoinToast::Stop);
    lifetime.Start("audio", [this] {
        Timed("audio synthesis", [this] { Sfx::Init(rootNode); });
        // The music starts (or not) with the player's own volume; the scene hands over the rest.
        Sfx::SetSettings(PlayerSettings::Sound(SaveManager::Data()));
    }, Sfx::Stop);
    lifetime.Start("post-processing", {}, PostFx::Stop);
    lifetime.Start("colour vision", {}, [] { BattleView::UseVision(ColourVision::Standard); });
    lifetime.Start("game clock", {}, GameClock::Stop);
    lifetime.Start("modal stack", {}, Modal::Stop);
    lifetime.Start("scene", [this] { BuildScene(); }, Scene::DestroyAll);
    lifetime.Start("dispatcher", [] { MainThreadDispatcher::SetSteppedByOwner(true); }, MainThreadDispatcher::Stop);
    lifetime.Start("sdk timers", {}, TarvoSDK::SdkTimers::Stop);
    lifetime.Start("sdk account", {}, TarvoSDK::SdkAccount::Stop);
    lifetime.Start("cloud save", {}, TarvoSDK::CloudSave::Stop);
    // No frame runs again: a host thread waiting for one (the cloud upload the quit starts) gives
    // up now, or joining it would take the whole dispatch time-out.
    lifetime.Start("host threads", {}, [join = options.joinHostThreads] {
        MainThreadDispatcher::Close();
        if (join) join();
    });
    lifetime.Start("sdk bridge", {}, TarvoSDK::TarvoSdkBridge::Stop);
    lifetime.Start("sdk bootstrap", [this] { TarvoSDK::SdkBootstrap::Install(*this); }, TarvoSDK::SdkBootstrap::Stop);
    lifetime.Start("gift codes", {}, TarvoSDK::GiftCodeService::Stop);
}

void App::StartWorldScale() {
    const int w = Graphics::NativeWidth(), h = Graphics::NativeHeight();
    const float cap = ScreenFit::CapScale(w, h);
    switch (options.worldScale) {
        case Options::WorldScale::Fixed: Graphics::SetWorldScale(cap); break;
        case Options::WorldScale::Full: Graphics::SetWorldScale(1); break;
        case Options::WorldScale::Adaptive: {
            AdaptiveScale::Settings s;
            s.ceiling = cap;
            s.floor = std::min(cap, ScreenFit::MinWorldScale);
            // Every pixel costs processor time there: start where the frame surely fits.
            s.start = Graphics::SoftwareRasterizer() ? ScreenFit::CapScale(w, h, ScreenFit::SoftwareMaxPixels) : cap;
            // An unpaced game (the display's own rate) still aims at least at 60 frames a second.
            const int fps = Application::TargetFrameRate();
            s.budget = 1.0f / static_cast<float>(fps > 0 ? fps : 60);
            adaptiveScale = std::make_unique<AdaptiveScale>(s);
            frameCostSerial = Application::LastFrameCost().serial;
            Graphics::SetWorldScale(adaptiveScale->Scale());
            break;
        }
    }
    Log::Info("[App] " + std::to_string(w) + "x" + std::to_string(h) + ", world scale " + WorldScaleReport() +
              (Graphics::SoftwareRasterizer() ? " (software renderer)" : "") + "; the UI at every pixel");
}

std::string App::WorldScaleReport() const {
    char text[96];
    if (adaptiveScale) {
        std::snprintf(text, sizeof text, "%.2f adaptive, %.2f to %.2f", static_cast<double>(Graphics::WorldScale()),
                      static_cast<double>(adaptiveScale->Floor()), static_cast<double>(adaptiveScale->Ceiling()));
    } else {
        std::snprintf(text, sizeof text, "%.2f %s", static_cast<double>(Graphics::WorldScale()),
                      options.worldScale == Options::WorldScale::Full ? "full" : "fixed");
    }
    return text;
}

// The cost the host measured for the last drawn frame sets the scale of the next.
void App::AdaptWorldScale() {
    const Application::FrameCost cost = Application::LastFrameCost();
    if (cost.serial == frameCostSerial) return;
    frameCostSerial = cost.serial;
    const float before = adaptiveScale->Scale();
    Graphics::SetWorldScale(adaptiveScale->Step(cost.seconds, cost.paceOnly));
    if (adaptiveScale->Scale() != before) {
        // Rare by design (the controller holds against pumping), so each change is worth a line.
        char line[96];
        std::snprintf(line, sizeof line, "[App] world scale %.2f (median frame %.1f ms)", static_cast<double>(adaptiveScale->Scale()),
                      static_cast<double>(adaptiveScale->MedianCost() * 1000));
        Log::Info(line);
    }
}

void App::BuildScene() {
    SceneRoot::Options scene;
    scene.background = Ui::Bg;
    scene.fit = [this](Camera& cam) { CanvasHeight = StageCamera::Apply(cam).canvasHeight; };
    scene.canvas = true;
    const SceneRoot::Parts parts = SceneRoot::Build(rootNode, scene);
    Cam = parts.cam;
    ScreenLayer = parts.screens;
    ModalLayer = parts.modals;

    Timed("battle view and textures", [this] { Stage = BattleView::Create(rootNode, Cam); });
    // The presentation never reads the save: the options are handed over now and whenever the
    // record is replaced (a cloud restore).
    const auto applySettings = [this] { PlayerSettings::Apply(SaveManager::Data(), Stage); };
    applySettings();
    replacedToken = SaveManager::Replaced.Add(applySettings);
    SelectedLevel = MaxLevel();

    pauseToken = Application::Paused().Add([](bool paused) {
        TarvoSDK::SdkBootstrap::OnHostPause(paused);
        // Focus lost, page hidden or phone locked mid-run: the player comes back to the pause
        // dialog, not to a battle that went on without them.
        if (paused && I)
            if (auto* game = dynamic_cast<GameScreen*>(I->Current)) game->Pause();
    });
    quitToken = Application::Quitting().Add([] { TarvoSDK::SdkBootstrap::OnHostQuit(); });
}

RectTransform* App::NewScreenRect(const char* name) {
    // A screen lays its buttons and texts out on the safe part of the canvas; its backgrounds bleed
    // back out to the edges (SafeAreaFit::Mode::Bleed).
    return SafeAreaFit::Attach(Ui::Rect(name, ScreenLayer->GetNode()), SafeAreaFit::Mode::Fit);
}

void App::ShowBoot() {
    Clear();
    if (Stage) Stage->End();
    auto* boot = NewScreenRect("Boot")->GetNode()->AddComponent<BootScreen>();
    // Shown again after a sign-out: say whose session ended while the next one signs in.
    if (!shownAccount.empty()) boot->ShowSignedOut(shownAccountName);
    Current = boot;
}

void App::ShowHome() {
    // Launched to watch a replay: the first time home is reached, the replay is shown instead.
    if (!options.replayFile.empty()) {
        const std::string file = std::exchange(options.replayFile, {});
        std::string error;
        const auto bytes = Storage::ReadAll(file, &error);
        if (!bytes) Log::Warning("[Replay] cannot read " + file + ": " + error);
        if (bytes && WatchReplay(*bytes)) return;
    }
    Clear();
    SelectedLevel = Clamp(SelectedLevel, 1, MaxLevel());
    Current = NewScreenRect("Home")->GetNode()->AddComponent<HomeScreen>();
    const std::string& account = TarvoSDK::SdkAccount::UserId();
    if (TarvoSDK::SdkAccount::IsReady() && account != shownAccount) {
        // Another account's progress is on screen now (after a sign-out the host signs the next
        // one in): without a word it looks as if the progress was wiped.
        if (!shownAccount.empty())
            ShowToast(DialogText::SignedInToast(TarvoSDK::SdkAccount::DisplayName(), Ui::FontHasAll), "account");
        shownAccount = account;
        shownAccountName = TarvoSDK::SdkAccount::DisplayName();
    }
}

bool App::WatchReplay(const std::string& bytes, std::function<void()> exit) {
    ReplayRead read = Replay::Read(bytes);
    if (!read.replay) {
        Log::Warning("[Replay] " + read.error);
        const bool newer = read.error.find("newer version") != std::string::npos;
        ShowToast(newer ? "This replay is from a newer version of the game" : "This replay file is damaged", "replay");
        return false;
    }
    Clear();
    auto* screen = NewScreenRect("Replay")->GetNode()->AddComponent<ReplayScreen>();
    Current = screen;
    screen->Begin(std::move(*read.replay), exit ? std::move(exit) : [] { App::I->ShowHome(); });
    return true;
}

void App::StartLevel(int level) {
    Clear();
    SelectedLevel = level;
    auto* game = NewScreenRect("Game")->GetNode()->AddComponent<GameScreen>();
    Current = game;
    game->Begin(level);
}

void App::Clear() {
    if (Current) {
        // The old screen's node leaves the layer now, so the new one is its only child from here.
        Node* old = Current->GetNode();
        Current = nullptr;
        old->SetActive(false);
        Scene::Destroy(old);
    }
    Modal::CloseAll();
    GameClock::Resume();
    if (PostFx::I) PostFx::I->ResetTime();
}

bool App::IsBootScreenShowing() const { return dynamic_cast<BootScreen*>(Current) != nullptr; }

void App::ShowToast(const std::string& text, const std::string& mergeKey) {
    ToastOptions options;
    options.mergeKey = mergeKey;
    Toast::Show(text, options);
}

void App::HideAllToasts() { Toast::HideAll(); }

void App::CloseGiftCodePanel() { GiftCodePanel::CloseIfOpen(); }

void App::MarkBackHandled() { backHandledFrame = Time::FrameCount(); }

void App::SetAutoAim(bool on) {
    options.autoAim = on;
    if (Stage && dynamic_cast<GameScreen*>(Current)) Stage->AutoAim = on;
}

void App::ReadPackagedFile(const std::string& relativePath, int timeoutMs,
                           std::function<void(const FileAnswer&)> done) {
    pendingFiles.push_back({Resources::RequestText(relativePath, timeoutMs), std::move(done)});
}

void App::AnswerFiles() {
    for (size_t i = 0; i < pendingFiles.size();) {
        if (!pendingFiles[i].request->Done()) {
            ++i;
            continue;
        }
        PendingFile p = std::move(pendingFiles[i]);
        pendingFiles.erase(pendingFiles.begin() + static_cast<std::ptrdiff_t>(i));
        FileAnswer answer;
        answer.ok = p.request->Ok();
        if (answer.ok) answer.text = p.request->Text();
        else answer.error = p.request->Error();
        if (p.done) p.done(answer);
    }
}

void App::Update() {
    if (!pendingFiles.empty()) AnswerFiles();
}

// The Update pass has run: the input reached the widgets through the pointer router, and the
// screens and the dialogs have acted on it (a component that consumes the back key, the gift-code
// panel, has marked it before the root looks). The rest of the frame goes in this order; the
// canvas lays out after it and the host draws. The platform's calls (other threads' results, the
// SDK's timers) come after the battle and the HUD, so a screen they open begins its battle's steps
// with the next frame.
void App::LateUpdate() {
    if (Input::GetKeyDown(Key::Escape)) Back();
    if (Stage) Stage->Frame();
    if (auto* game = dynamic_cast<GameScreen*>(Current)) game->ShowHud();
    if (MainThreadDispatcher::IsInitialized()) MainThreadDispatcher::RunPending();
    if (ToastHost::HasInstance()) ToastHost::Instance()->Step(Time::UnscaledDeltaTime());
    Tweens::Update(Time::DeltaTime(), Time::UnscaledDeltaTime());
    if (adaptiveScale) AdaptWorldScale();
}

void App::Back() {
    if (backHandledFrame == Time::FrameCount()) return;
    if (IsBootScreenShowing()) return;
    if (Modal* top = Modal::Top()) {
        top->Back();
        return;
    }
    if (auto* game = dynamic_cast<GameScreen*>(Current)) {
        game->Pause();
        return;
    }
    if (auto* watching = dynamic_cast<ReplayScreen*>(Current)) {
        watching->Exit();
        return;
    }
    if (dynamic_cast<HomeScreen*>(Current)) Modals::Quit();
}

void App::OnDestroy() {
    Application::Paused().Remove(pauseToken);
    SaveManager::Replaced.Remove(replacedToken);
    Application::Quitting().Remove(quitToken);
    if (I == this) I = nullptr;
}

App::~App() = default;

void App::Shutdown() {
    if (I) {
        TarvoSDK::SdkBootstrap::OnHostQuit();
        I->Clear();
    }
    // Everything the running game keeps goes too, so a new Launch reads the data folder afresh as
    // a cold start would. Host classes registered with the interop seam stay.
    lifetime.Stop();
    I = nullptr;
}

}  // namespace lumo
