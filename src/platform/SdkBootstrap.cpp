/*
 * Drives the SDK from reading its config file to a ready account, passes its events on, and tears
 * the session down at log-out. BeginSequence numbers each start; Run asks for the config,
 * OnConfigAnswer retries or calls StartSdk, and the host's BootstrapReady event leads to OnReady.
 * The attempt number lets answers of an older start be ignored. LogOut goes through Rebuild, which
 * clears the account and the session's state before starting again.
 */
#include "platform/SdkBootstrap.h"

#include "engine/dispatch/MainThreadDispatcher.h"
#include "platform/CloudSave.h"
#include "platform/GiftCodeService.h"
#include "platform/LumoVeldrixSnapshotProvider.h"
#include "platform/SdkAccount.h"
#include "platform/SdkEvents.h"
#include "platform/SdkPayload.h"
#include "platform/SdkTimers.h"
#include "platform/SdkTiming.h"
#include "platform/TarvoSdkBridge.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"

namespace lumo::TarvoSDK {
namespace {

struct State {
    std::unique_ptr<SdkBootstrap> instance;
    bool starting = false;
    bool failed = false;
    std::string status;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

Event<const std::string&, const std::string&> SdkBootstrap::EventReceived;
Event<> SdkBootstrap::Resumed;
Event<> SdkBootstrap::StateChanged;

SdkBootstrap::SdkBootstrap(AppRoot& r) : root(&r) {}

SdkBootstrap::~SdkBootstrap() {
    // The retry timer's callback and the bridge both hold this object's address, so the timer is
    // cancelled and the handler removed here.
    StopSequence();
    TarvoSdkBridge::RemoveHandler(this);
}

void SdkBootstrap::Install(AppRoot& r) {
    if (S().instance) return;
    S().instance = std::make_unique<SdkBootstrap>(r);
    CloudSave::Install();
}

SdkBootstrap* SdkBootstrap::Instance() { return S().instance.get(); }

bool SdkBootstrap::IsStarting() { return S().starting; }
bool SdkBootstrap::Failed() { return S().failed; }
const std::string& SdkBootstrap::StatusText() { return S().status; }
bool SdkBootstrap::CanLogOut() { return SdkAccount::IsReady() && !GiftCodeService::Busy(); }

void SdkBootstrap::StopSequence() {
    SdkTimers::Cancel(retryTimer);
    retryTimer = 0;
}

void SdkBootstrap::BeginSequence() {
    StopSequence();
    // Numbers grow with each start: when start 2 begins, an answer carrying 1 no longer matches
    // and is dropped.
    ++attempt;
    Run(attempt);
}

void SdkBootstrap::Begin() {
    if (SdkBootstrap* i = Instance()) i->BeginSequence();
}

void SdkBootstrap::Retry() {
    TarvoSdkBridge::ResetForColdStart();
    Begin();
}

void SdkBootstrap::SetStatus(const std::string& text) {
    S().status = text;
    StateChanged();
}

void SdkBootstrap::Run(int myAttempt) {
    S().failed = false;
    SetStatus(StatusLoading);
    TarvoSdkBridge::ConfigureDispatcher();
    MainThreadDispatcher::EnsureExists();
    // Removed first, so that a repeated start leaves one registration and each event arrives once.
    TarvoSdkBridge::RemoveHandler(this);
    TarvoSdkBridge::AddHandler(this);
    RequestConfig(myAttempt);
}

void SdkBootstrap::RequestConfig(int myAttempt) {
    root->ReadPackagedFile(ConfigFile, SdkTiming::Current().configTimeoutMs,
                           [this, myAttempt](const AppRoot::FileAnswer& answer) { OnConfigAnswer(myAttempt, answer); });
}

void SdkBootstrap::OnConfigAnswer(int myAttempt, const AppRoot::FileAnswer& answer) {
    // A newer start sequence owns the SDK.
    if (attempt != myAttempt) return;
    if (answer.ok && !answer.text.empty()) {
        StartSdk(answer.text);
        return;
    }
    Log::Warning("[Boot] config read failed: " + (answer.ok ? std::string("the file is empty") : answer.error));
    SetStatus(StatusConfigRetry);
    // Each failed read plans the next one, with no limit, until a read succeeds or a newer start
    // or a rebuild cancels it.
    retryTimer = SdkTimers::After(SdkTiming::Current().configRetryMs, [this, myAttempt] {
        retryTimer = 0;
        if (attempt == myAttempt) RequestConfig(myAttempt);
    });
}

void SdkBootstrap::StartSdk(const std::string& configuration) {
    // Raised before the SDK is called, because without a ready account CloudSave remembers upload
    // reasons and builds snapshots only while this is set.
    S().starting = true;
    if (!TarvoSdkBridge::Initialize(configuration) || !TarvoSdkBridge::InstallBuiltinUi()) {
        ShowStartError();
        return;
    }
    sdkRunning = true;
    TarvoSdkBridge::SetSnapshotProvider(std::make_shared<LumoVeldrixSnapshotProvider>());
    TarvoSdkBridge::Bootstrap();
}

void SdkBootstrap::ShowStartError() {
    S().starting = false;
    sdkRunning = false;
    S().failed = true;
    SetStatus(StatusStartError);
}

void SdkBootstrap::OnSdkEvent(const std::string& name, const std::string& payloadJson) {
    const JsonMap payload = SdkPayload::Parse(payloadJson);
    if (name == SdkEvents::OnInitResult && !SdkPayload::Bool(payload, "ok")) {
        Log::Error("[Boot] init failed: " + SdkPayload::Str(payload, "errorCode"));
        ShowStartError();
    } else if (name == SdkEvents::BootstrapReady) {
        // The account is set before OnReady, whose flush needs a ready account and whose replay
        // compares receipts with its id. EventReceived comes last, so its handlers see the new
        // account too.
        SdkAccount::SetReady(SdkPayload::Str(payload, "userId"), SdkPayload::Str(payload, "displayName"));
        OnReady();
    } else if (name == SdkEvents::CloudSyncStateChanged) {
        Log::Info("[Cloud] sync state: " + SdkPayload::Str(payload, "state"));
    } else if (name == SdkEvents::BootstrapBlocked) {
        Log::Warning("[Boot] blocked: " + SdkPayload::Str(payload, "errorCode"));
    } else if (name == SdkEvents::LoginStateChanged) {
        Log::Info("[Boot] login state: " + SdkPayload::Str(payload, "state"));
    }
    EventReceived(name, payloadJson);
}

void SdkBootstrap::OnReady() {
    S().starting = false;
    CloudSave::FlushPending();
    GiftCodeService::ReplayPendingReceipts();
    Log::Info("[Boot] ready");
    if (root->IsBootScreenShowing()) root->ShowHome();
}

void SdkBootstrap::OnHostPause(bool paused) {
    if (Instance() && Instance()->sdkRunning) {
        if (paused) {
            TarvoSdkBridge::OnHostPause();
            TarvoSdkBridge::OnHostStop();
        } else {
            TarvoSdkBridge::OnHostResume();
            Resumed();
        }
    } else if (!paused) {
        Resumed();
    }
}

void SdkBootstrap::OnHostQuit() {
    if (!Instance() || !Instance()->sdkRunning) return;
    TarvoSdkBridge::OnHostPause();
    TarvoSdkBridge::OnHostStop();
    TarvoSdkBridge::OnHostDestroy();
}

void SdkBootstrap::LogOut() {
    SdkBootstrap* i = Instance();
    // CanLogOut also refuses during an open redemption, whose answer would come after the account
    // is gone and not be granted.
    if (!CanLogOut() || !i) return;
    // Three outcomes: a successful sign-out clears the local record; a failed one that leaves the
    // user signed in only shows a toast; a failed one that still ended the session rebuilds and
    // keeps the record.
    if (TarvoSdkBridge::SignOut()) {
        i->Rebuild(true);
    } else if (TarvoSdkBridge::IsSignedIn()) {
        i->root->ShowToast(TextLogoutFailed, "logout");
    } else {
        i->Rebuild(false);
    }
}

void SdkBootstrap::Rebuild(bool clearLocal) {
    StopSequence();
    ++attempt;
    root->ShowBoot();
    // Account and starting flag are cleared before ResetLocal, so a save raised by it finds
    // neither and CloudSave::Request sends nothing: the emptied record is not offered to the old
    // account's cloud.
    SdkAccount::Clear();
    S().starting = false;
    CloudSave::Reset();
    if (clearLocal) SaveManager::ResetLocal();
    GiftCodeService::ResetForColdStart();
    root->CloseGiftCodePanel();
    root->HideAllToasts();
    TarvoSdkBridge::RemoveHandler(this);
    sdkRunning = false;
    // On true the application is restarted, so no new sequence begins here; otherwise the cold
    // start is imitated by resetting the bridge first.
    if (TarvoSdkBridge::RestartApplication()) return;
    TarvoSdkBridge::ResetForColdStart();
    BeginSequence();
}

void SdkBootstrap::Stop() {
    S().instance.reset();
    S().starting = false;
    S().failed = false;
    S().status.clear();
    EventReceived.Clear();
    Resumed.Clear();
    StateChanged.Clear();
}

}  // namespace lumo::TarvoSDK
