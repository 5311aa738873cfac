/*
 * Turns the game's SDK requests into named calls on one host object and passes events to the
 * subscribed handlers. Initialize creates that object, attaches an EventProxy as its listener and
 * hands over the configuration. Later requests go through helpers that turn a missing object or a
 * thrown std::exception into false. The outcome of longer work, such as a bootstrap or a
 * redemption, comes as an event and not as the return value.
 */
#include "platform/TarvoSdkBridge.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/dispatch/MainThreadDispatcher.h"
#include "platform/EventProxy.h"
#include "platform/Interop.h"
#include "platform/Json.h"
#include "platform/SdkEvents.h"
#include "platform/SnapshotProxy.h"
#include "shared/Log.h"

#ifndef LUMO_SDK_BRIDGE_CLASS
#error "LUMO_SDK_BRIDGE_CLASS names the host bridge class (a build setting, src/CMakeLists.txt)"
#endif

namespace lumo::TarvoSDK::TarvoSdkBridge {

const char* const BridgeClassName = LUMO_SDK_BRIDGE_CLASS;

namespace {

struct State {
    std::shared_ptr<HostObject> bridge;
    // Can be false while bridge is set: an Initialize that fails after creating the object keeps
    // it, and the next attempt reuses it. The call helpers test only bridge, so in between their
    // calls still reach the host.
    bool initialized = false;
    std::mutex handlersLock;
    std::vector<SdkEventHandler*> handlers;
};

// Never destroyed: the bootstrap removes its handler from its own static state's destructor at
// exit, which may run after this one's would have.
State& S() {
    static State* s = new State;
    return *s;
}

// A host call with a boolean answer; no bridge or a failure answers false.
bool CallBool(const std::string& method, const std::vector<InteropValue>& args = {}) {
    if (!S().bridge) return false;
    try {
        // The conversion sits inside the try, so an error from AsBool is handled like a failed
        // call.
        return Interop::AsBool(S().bridge->Call(method, args), method);
    } catch (const std::exception& e) {
        Log::Error("[TarvoSDK] " + method + " failed: " + e.what());
        return false;
    }
}

// A host call whose answer the game does not read; true when it was made without error.
bool CallVoid(const std::string& method, const std::vector<InteropValue>& args = {}) {
    if (!S().bridge) return false;
    try {
        S().bridge->Call(method, args);
        return true;
    } catch (const std::exception& e) {
        Log::Error("[TarvoSDK] " + method + " failed: " + e.what());
        return false;
    }
}

}  // namespace

void ConfigureDispatcher() { MainThreadDispatcher::Configure("TarvoSdkDispatcher", "[TarvoSDK]"); }

bool Initialize(const std::string& configJson) {
    State& s = S();
    if (s.initialized) return true;
    ConfigureDispatcher();
    if (!MainThreadDispatcher::InitializeOnMainThread()) {
        Log::Error("[TarvoSDK] Initialize must be called from the main thread");
        return false;
    }
    try {
        InteropRef activity = Interop::CurrentActivity();
        if (!s.bridge) s.bridge = Interop::New(BridgeClassName);
        // Attached before initialize because the host may report from its own thread as soon as
        // that call starts; the desktop host drops events while it has no listener.
        s.bridge->Call("attachListener", {InteropRef(std::make_shared<EventProxy>())});
        s.bridge->Call("initialize", {activity, configJson});
    } catch (const std::exception& e) {
        Log::Error(std::string("[TarvoSDK] init failed: ") + e.what());
        // A failure here may mean the host never got far enough to report, so handlers are told
        // directly, before this returns. On success the event is left to the host.
        Emit(SdkEvents::OnInitResult, Json::Object("ok", false, "errorCode", "CONFIG_INVALID"));
        return false;
    }
    s.initialized = true;
    return true;
}

bool IsInitialized() { return S().initialized; }

bool InstallBuiltinUi() { return CallBool("installBuiltinUi"); }
// True means only that the request was made; the desktop host queues the work and later raises
// BootstrapReady.
bool Bootstrap() { return CallVoid("bootstrap"); }
bool IsSignedIn() { return CallBool("isSignedIn"); }
// False covers both a refusal by the host and a failed call; the account may still be signed in.
bool SignOut() { return CallBool("signOut"); }

// The desktop host answers false, so callers must cope with no restart taking place.
bool RestartApplication() {
    if (!S().bridge) return false;
    try {
        return Interop::AsBool(S().bridge->Call("restartApplication", {}), "restartApplication");
    } catch (const std::exception& e) {
        Log::Error(std::string("[TarvoSDK] restartApplication failed: ") + e.what());
        return false;
    }
}

// Handlers stay subscribed, so they also hear the events of the next bridge object.
void ResetForColdStart() {
    S().bridge.reset();
    S().initialized = false;
}

void SetSnapshotProvider(std::shared_ptr<TarvoSdkSnapshotProvider> provider) {
    CallVoid("setSnapshotProvider", {InteropRef(std::make_shared<SnapshotProxy>(std::move(provider)))});
}

bool MarkCloudDirty(const std::string& reason) { return CallVoid("markCloudDirty", {reason}); }
// On the desktop host this queues the upload without the delay that markCloudDirty uses; neither
// waits for it to finish.
bool SaveCloudNow(const std::string& reason) { return CallVoid("saveCloudNow", {reason}); }
bool RedeemCode(const std::string& code, const std::string& requestId) {
    return CallVoid("redeemCode", {code, requestId});
}

bool OnHostResume() { return CallVoid("onHostResume"); }
bool OnHostPause() { return CallVoid("onHostPause"); }
bool OnHostStop() { return CallVoid("onHostStop"); }
bool OnHostDestroy() { return CallVoid("onHostDestroy"); }

void AddHandler(SdkEventHandler* handler) {
    if (!handler) return;
    std::lock_guard<std::mutex> g(S().handlersLock);
    // Duplicates are kept: a handler added twice is called twice per event and needs two removals.
    S().handlers.push_back(handler);
}

void RemoveHandler(SdkEventHandler* handler) {
    std::lock_guard<std::mutex> g(S().handlersLock);
    auto& list = S().handlers;
    if (auto it = std::find(list.begin(), list.end(), handler); it != list.end()) list.erase(it);
}

int HandlerCount() {
    std::lock_guard<std::mutex> g(S().handlersLock);
    return static_cast<int>(S().handlers.size());
}

void Emit(const std::string& event, const std::string& payloadJson) {
    // Calling from a copy lets a handler add or remove handlers without deadlocking on the lock.
    // Such changes take effect from the next event: a handler removed during this one may still be
    // called, so it must stay alive until Emit returns.
    std::vector<SdkEventHandler*> copy;
    {
        std::lock_guard<std::mutex> g(S().handlersLock);
        copy = S().handlers;
    }
    for (SdkEventHandler* h : copy) {
        try {
            h->OnSdkEvent(event, payloadJson);
        } catch (const std::exception& e) {
            Log::Error(std::string("[TarvoSDK] handler error: ") + e.what());
        } catch (...) {
            Log::Error("[TarvoSDK] handler error: unknown exception");
        }
    }
}

void Stop() {
    ResetForColdStart();
    std::lock_guard<std::mutex> g(S().handlersLock);
    S().handlers.clear();
}

}  // namespace lumo::TarvoSDK::TarvoSdkBridge
