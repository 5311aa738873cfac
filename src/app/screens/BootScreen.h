#pragma once
#include <cstdint>

#include "engine/core/Component.h"

namespace lumo {

class Node;
class Label;

// Shown from launch until the platform SDK has started: the logo on the clear colour, a status
// line, and after a failed start a retry button.
class BootScreen : public Component {
public:
    // Status text from the bootstrap; the retry button shown exactly while it has failed.
    void Refresh();

    void Awake() override;
    void OnDestroy() override;

private:
    Label* status = nullptr;
    Node* retry = nullptr;
    uint64_t stateToken = 0;
};

}  // namespace lumo
