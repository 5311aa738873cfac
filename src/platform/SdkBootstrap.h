#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/AppRoot.h"
#include "platform/SdkEventHandler.h"
#include "shared/Event.h"

namespace lumo::TarvoSDK {

// Starts the platform SDK behind the boot screen and keeps it in step with the application:
// config file, facade, built-in UI, snapshot provider, sign-in; on "BootstrapReady" records the
// account, flushes cloud work, replays gift-code receipts and leaves the boot screen. Also
// forwards pause, resume and quit, and signs out. One instance, main thread only.
class SdkBootstrap : public SdkEventHandler {
public:
    static constexpr const char* ConfigFile = "config/tvsdk_direct_config.json";
    static constexpr int ConfigTimeoutSeconds = 30;

    static constexpr const char* StatusLoading = "Loading...";
    static constexpr const char* StatusConfigRetry = "Couldn't load game settings. Retrying...";
    static constexpr const char* StatusStartError = "Couldn't start online services.\nPlease check your connection.";
    static constexpr const char* TextLogoutFailed = "Sign out failed. Please retry.";

    // Once only: creates the instance for this root and installs the cloud save.
    static void Install(AppRoot& root);
    static SdkBootstrap* Instance();

    static Event<const std::string&, const std::string&> EventReceived;
    static Event<> Resumed;
    static Event<> StateChanged;
    static bool IsStarting();
    static bool Failed();
    static const std::string& StatusText();
    // Signed in and no gift-code redemption out.
    static bool CanLogOut();

    // These act on the instance and do nothing without one (OnHostPause(false) still raises
    // Resumed). Begin ends the running start sequence and starts a new one.
    static void Begin();
    static void Retry();
    static void OnHostPause(bool paused);
    static void OnHostQuit();
    static void LogOut();

    void OnSdkEvent(const std::string& name, const std::string& payloadJson) override;

    AppRoot& Root() const { return *root; }
    bool SdkRunning() const { return sdkRunning; }

    // Destroys the instance and clears the static state and events.
    static void Stop();

    explicit SdkBootstrap(AppRoot& root);
    ~SdkBootstrap() override;

private:
    void BeginSequence();
    void Run(int myAttempt);
    void RequestConfig(int myAttempt);
    void OnConfigAnswer(int myAttempt, const AppRoot::FileAnswer& answer);
    void StartSdk(const std::string& configuration);
    void SetStatus(const std::string& text);
    void ShowStartError();
    void OnReady();
    void StopSequence();
    void Rebuild(bool clearLocal);

    AppRoot* root;
    int attempt = 0;
    bool sdkRunning = false;
    uint64_t retryTimer = 0;
};

}  // namespace lumo::TarvoSDK
