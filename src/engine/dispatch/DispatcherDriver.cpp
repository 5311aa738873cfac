/*
 * Drains the dispatcher's queue each frame unless its owner does so, and unregisters itself when
 * destroyed.
 */
#include "engine/dispatch/DispatcherDriver.h"

#include "engine/dispatch/MainThreadDispatcher.h"

namespace lumo {

void DispatcherDriver::Update() {
    if (!MainThreadDispatcher::SteppedByOwner()) MainThreadDispatcher::RunPending();
}

void DispatcherDriver::OnDestroy() { MainThreadDispatcher::ForgetDriver(this); }

}  // namespace lumo
