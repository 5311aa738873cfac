#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include "shared/Event.h"

namespace lumo {

class DispatcherDriver;

// Moves work from other threads onto the main thread, where it runs during the frame loop.
// Other threads call Enqueue (fire and forget) or TryEnqueueBlocking (wait for the main thread,
// at most a time-out); the driver component runs everything queued, once per frame. The queue
// is guarded by one lock and actions always run with the lock released, so an action may queue
// more work (it runs in the same frame).
namespace MainThreadDispatcher {

inline constexpr int MainThreadDispatchTimeoutMs = 10000;

using Action = std::function<void()>;

// An invalid operation: blocking use before initialisation, or a queued action that threw
// (the action's exception is the nested one).
class DispatchError : public std::runtime_error, public std::nested_exception {
public:
    explicit DispatchError(const std::string& message) : std::runtime_error(message) {}
};

// The name of the driver's persistent object and the tag of the dispatcher's log lines. Set once,
// before InitializeOnMainThread, by the package that owns the dispatcher.
void Configure(std::string driverObjectName, std::string logTag);

// Records the calling thread as the main thread and makes sure a driver exists (an existing
// driver component is adopted, else a persistent object with one is created). False when a
// different thread is already known as the main thread.
bool InitializeOnMainThread();
// InitializeOnMainThread, with an error log line when it fails.
void EnsureExists();
bool IsInitialized();
bool IsMainThread();

// Queues an action for the next frame; null is ignored. Before initialisation the action is
// dropped with a line on standard error (the log may not be safe to use from that thread).
void Enqueue(Action action);
// Runs the action on the main thread and waits for it: at once when called on the main thread;
// otherwise false (with a warning) when timeoutMs pass first, and the action is then skipped when
// its turn comes. Throws DispatchError before initialisation and when the action threw.
bool TryEnqueueBlocking(Action action, int timeoutMs);
void EnqueueBlocking(Action action);

// The main loop has stopped for good (the game is shutting down): callers waiting in
// TryEnqueueBlocking return false at once instead of after their time-out, and later ones fail at
// once; their actions never run. Main thread only; Stop opens the dispatcher again.
void Close();

// One frame of the driver: runs every queued action, including those queued meanwhile, then
// raises Frame. An action's exception is logged and the next still runs.
void RunPending();
// An owner that runs its frame in a fixed order calls RunPending itself at its place; the driver
// object then only marks the dispatcher as running. Stop hands the call back to the driver.
void SetSteppedByOwner(bool byOwner);
bool SteppedByOwner();
// Raised on the main thread after each RunPending, for work that waits across frames.
Event<>& Frame();

// Called by a driver being destroyed, so the next initialisation makes a new one.
void ForgetDriver(const DispatcherDriver* driver);

// Forgets the main thread, the driver, the queue, Frame's handlers and the configuration.
void Stop();

}  // namespace MainThreadDispatcher
}  // namespace lumo
