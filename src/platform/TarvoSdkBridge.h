#pragma once
#include <memory>
#include <string>

#include "platform/SdkEventHandler.h"
#include "platform/TarvoSdkSnapshotProvider.h"

namespace lumo::TarvoSDK {

// The facade over the host platform SDK: one host bridge object, created by class name through
// the interop seam, whose methods are called by name. Main thread only, except Emit's handler list,
// which has its own lock. Without a bridge object every call does nothing and answers false or
// empty; a failing host call is logged with "[TarvoSDK]" and answers false too.
namespace TarvoSdkBridge {

// The host bridge class, a build setting.
extern const char* const BridgeClassName;

// True when the host was initialised (or already was). On failure logs, emits a failed
// "OnInitResult" synchronously and answers false.
bool Initialize(const std::string& configJson);
bool IsInitialized();
bool InstallBuiltinUi();
bool Bootstrap();
bool IsSignedIn();
bool SignOut();
bool RestartApplication();
// Forgets the bridge object, so the next Initialize creates a new one.
void ResetForColdStart();

// The provider is kept alive by the proxy handed to the host.
void SetSnapshotProvider(std::shared_ptr<TarvoSdkSnapshotProvider> provider);
bool MarkCloudDirty(const std::string& reason);
bool SaveCloudNow(const std::string& reason);
// requestId goes with the code so that the host can name the request its answer belongs to.
bool RedeemCode(const std::string& code, const std::string& requestId);

bool OnHostResume();
bool OnHostPause();
bool OnHostStop();
bool OnHostDestroy();

// The handler list; handlers must outlive their subscription.
void AddHandler(SdkEventHandler* handler);
void RemoveHandler(SdkEventHandler* handler);
int HandlerCount();
// Calls every handler in order, outside the list's lock; a throwing handler is logged and the
// next is still called.
void Emit(const std::string& event, const std::string& payloadJson);

// The dispatcher under the SDK's names; InitializeOnMainThread / EnsureExists after it.
void ConfigureDispatcher();
// Bridge object, handlers and flags.
void Stop();

}  // namespace TarvoSdkBridge
}  // namespace lumo::TarvoSDK
