#pragma once
#include <string>

namespace lumo::TarvoSDK {

// Receives every host event on the main thread. Handlers are compared by address, so each
// subscriber can remove exactly itself.
class SdkEventHandler {
public:
    virtual ~SdkEventHandler() = default;
    virtual void OnSdkEvent(const std::string& name, const std::string& payloadJson) = 0;
};

}  // namespace lumo::TarvoSDK
