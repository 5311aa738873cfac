#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace lumo::DesktopSdk {

// One thread of the desktop host, running tasks at their due time (steady clock), in order of
// due time and then of posting. Stop drops what is still queued and waits for the running task.
// The browser build has no threads: there the tasks that are due run on the main thread after
// the dispatcher's queue in every frame (MainThreadDispatcher::Frame), in the same order.
class HostWorker {
public:
    explicit HostWorker(std::string name);
    ~HostWorker();
    HostWorker(const HostWorker&) = delete;
    HostWorker& operator=(const HostWorker&) = delete;

    void Post(int delayMs, std::function<void()> task);
    // Tasks queued or running.
    int Pending();
    // Drops the queue and lets the running task finish; no task starts afterwards.
    void RequestStop();
    // RequestStop, then waits for the thread.
    void Stop();

private:
    // The thread's life, or in the browser one frame's turn.
    void Loop();
    // Runs the first task if it is due, outside the lock; false when none is.
    bool Step(std::unique_lock<std::mutex>& g);

    std::string name;
    std::mutex lock;
    std::condition_variable wake;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> tasks;
    bool stopping = false;
    bool running = false;
    std::thread thread;
    [[maybe_unused]] uint64_t frameHandler = 0;  // the browser build's subscription to the dispatcher's frame
};

}  // namespace lumo::DesktopSdk
