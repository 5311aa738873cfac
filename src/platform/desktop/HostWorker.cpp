/*
 * Runs delayed tasks from a multimap keyed by due time, with one lock over the queue and both
 * flags. Post adds a task, Loop keeps calling Step, and Step frees the lock while the task runs,
 * so a task may itself post more work.
 */
#include "platform/desktop/HostWorker.h"

#ifdef __EMSCRIPTEN__
#include "engine/dispatch/MainThreadDispatcher.h"
#endif

namespace lumo::DesktopSdk {

#ifdef __EMSCRIPTEN__
HostWorker::HostWorker(std::string n) : name(std::move(n)) {
    frameHandler = MainThreadDispatcher::Frame().Add([this] { Loop(); });
}

HostWorker::~HostWorker() {
    Stop();
    MainThreadDispatcher::Frame().Remove(frameHandler);
}
#else
// The thread is the last member initialized, so the lock, queue and flags exist before Loop
// touches them.
HostWorker::HostWorker(std::string n) : name(std::move(n)), thread([this] { Loop(); }) {}

HostWorker::~HostWorker() { Stop(); }
#endif

void HostWorker::Post(int delayMs, std::function<void()> task) {
    {
        std::lock_guard<std::mutex> g(lock);
        if (stopping) return;
        tasks.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), std::move(task));
    }
    wake.notify_all();
}

int HostWorker::Pending() {
    std::lock_guard<std::mutex> g(lock);
    return static_cast<int>(tasks.size()) + (running ? 1 : 0);
}

void HostWorker::RequestStop() {
    {
        std::lock_guard<std::mutex> g(lock);
        stopping = true;
        tasks.clear();
    }
    wake.notify_all();
}

void HostWorker::Stop() {
    RequestStop();
    // Not joinable in the browser build, which starts no thread, nor on a second Stop.
    if (thread.joinable()) thread.join();
}

bool HostWorker::Step(std::unique_lock<std::mutex>& g) {
    if (tasks.empty() || std::chrono::steady_clock::now() < tasks.begin()->first) return false;
    // Taken out of the queue before unlocking, because RequestStop may clear the queue while the
    // task runs.
    std::function<void()> task = std::move(tasks.begin()->second);
    tasks.erase(tasks.begin());
    running = true;
    g.unlock();
    task();
    g.lock();
    running = false;
    return true;
}

#ifdef __EMSCRIPTEN__
// One frame's turn: the tasks due by now, including those they post with no delay.
void HostWorker::Loop() {
    std::unique_lock<std::mutex> g(lock);
    while (!stopping && !running && Step(g)) {
    }
}
#else
void HostWorker::Loop() {
    std::unique_lock<std::mutex> g(lock);
    while (!stopping) {
        if (Step(g)) continue;
        if (tasks.empty()) {
            wake.wait(g);
            continue;
        }
        // A copy: wait_until reads its deadline while the lock is free and the task may be gone.
        const auto due = tasks.begin()->first;
        // A task posted with an earlier due time ends this wait, and the next pass works out the
        // new deadline.
        wake.wait_until(g, due);
    }
}
#endif

}  // namespace lumo::DesktopSdk
