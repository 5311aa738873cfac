#pragma once
#include "platform/GameEventListener.h"

namespace lumo::TarvoSDK {

// The listener handed to the host: an event from any thread is queued for the main thread,
// where it is emitted to the facade's handlers.
class EventProxy : public GameEventListener {
public:
    void onGameEvent(const std::string& event, const std::string& payloadJson) override;
};

}  // namespace lumo::TarvoSDK
