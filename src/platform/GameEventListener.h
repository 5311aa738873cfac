#pragma once
#include <string>

#include "platform/Interop.h"

namespace lumo::TarvoSDK {

// The host bridge's listener interface: the host raises named events with a JSON payload,
// from any of its threads.
class GameEventListener : public InteropObject {
public:
    virtual void onGameEvent(const std::string& event, const std::string& payloadJson) = 0;
};

}  // namespace lumo::TarvoSDK
