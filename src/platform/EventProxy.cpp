/*
 * Moves host events to the main thread; the queued lambda copies both strings because it can
 * outlive the caller's references.
 */
#include "platform/EventProxy.h"

#include "engine/dispatch/MainThreadDispatcher.h"
#include "platform/TarvoSdkBridge.h"

namespace lumo::TarvoSDK {

void EventProxy::onGameEvent(const std::string& event, const std::string& payloadJson) {
    MainThreadDispatcher::Enqueue([event, payloadJson] { TarvoSdkBridge::Emit(event, payloadJson); });
}

}  // namespace lumo::TarvoSDK
