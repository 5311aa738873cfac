/*
 * Tracks whether a component is live, and has its node re-evaluate that when the enabled flag
 * changes.
 */
#include "engine/core/Component.h"

#include "engine/core/Node.h"

namespace lumo {

void Component::SetEnabled(bool e) {
    if (enabled == e) return;
    enabled = e;
    if (node) node->RefreshLive();
}

bool Component::IsLive() const { return enabled && !destroyed && node && node->ActiveInHierarchy(); }

}  // namespace lumo
