#pragma once

namespace lumo {

// GPU objects made for engine resources, keyed by instance id (internal to the engine).
namespace GpuCache {

// Frees whatever the GL backend made for this resource (no-op without GL).
void Forget(int instanceId);

}  // namespace GpuCache
}  // namespace lumo
