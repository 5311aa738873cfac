/*
 * Hands out component kind ids and derives liveness from a component's own flags and its node's
 * state.
 */
#include "engine/core/Component.h"

#include "engine/core/Node.h"
#include "shared/Log.h"

namespace lumo {

uint8_t Detail::NewKindId() {
    static uint8_t last = 0;
    // One more increment would wrap to 0, the id that means no kind.
    if (last == UINT8_MAX) {
        Log::Error("[Scene] more than 255 component kinds: the rest are never found as kinds");
        return 0;
    }
    return ++last;
}

void Component::SetEnabled(bool e) {
    if (enabled == e) return;
    enabled = e;
    if (node) node->RefreshLive();
}

bool Component::IsLive() const { return enabled && !destroyed && node && node->ActiveInHierarchy(); }

}  // namespace lumo
