/*
 * Forwards pulses to one stored callback; installing an empty one turns them off, and lengths of 0
 * or less are dropped.
 */
#include "engine/core/Haptics.h"

#include <utility>

namespace lumo::Haptics {

namespace {
Backend& Current() {
    static Backend backend;
    return backend;
}
}  // namespace

void SetBackend(Backend backend) { Current() = std::move(backend); }

bool Available() { return static_cast<bool>(Current()); }

void Pulse(int milliseconds) {
    if (Current() && milliseconds > 0) Current()(milliseconds);
}

}  // namespace lumo::Haptics
