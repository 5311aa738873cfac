#pragma once
#include <cstdint>
#include <string>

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
    // After a sign-out: a line under the status naming the account that went, so the next one's
    // progress coming up is not taken for a loss.
    void ShowSignedOut(const std::string& displayName);

    void Awake() override;
    void OnDestroy() override;

private:
    Label* status = nullptr;
    Label* account = nullptr;
    Node* retry = nullptr;
    uint64_t stateToken = 0;
};

}  // namespace lumo
