#pragma once
#include <cstdint>
#include <functional>

namespace lumo::TarvoSDK {

// One-shot callbacks after a delay of real time (SdkTiming's clock), run on the main thread by
// the dispatcher's frame. Main thread only.
namespace SdkTimers {

using Id = uint64_t;

Id After(int64_t delayMs, std::function<void()> callback);
// Unknown or already run ids are ignored.
void Cancel(Id id);
bool IsPending(Id id);
// Runs every callback that is due, in order of their deadlines.
void Poll();

// Drops every timer without running it.
void Stop();

}  // namespace SdkTimers
}  // namespace lumo::TarvoSDK
