#pragma once
#include "engine/core/Component.h"

namespace lumo {

// Runs the main-thread dispatcher's queue once per frame (see MainThreadDispatcher.h).
class DispatcherDriver : public Component {
public:
    void Update() override;
    void OnDestroy() override;
};

}  // namespace lumo
