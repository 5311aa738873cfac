#pragma once
#include <functional>

namespace lumo {

// Short vibration pulses. A host that can vibrate (a browser with navigator.vibrate, a device SDL
// opens haptics on) installs a backend; without one a pulse does nothing. Main thread only.
namespace Haptics {

using Backend = std::function<void(int milliseconds)>;
void SetBackend(Backend backend);
bool Available();
void Pulse(int milliseconds);

}  // namespace Haptics
}  // namespace lumo
