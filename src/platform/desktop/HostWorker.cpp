#include "platform/desktop/HostWorker.h"

namespace lumo::DesktopSdk {

HostWorker::HostWorker(std::string n) : name(std::move(n)), thread([this] { Loop(); }) {}

HostWorker::~HostWorker() { Stop(); }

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
    if (thread.joinable()) thread.join();
}

void HostWorker::Loop() {
    std::unique_lock<std::mutex> g(lock);
    while (!stopping) {
        if (tasks.empty()) {
            wake.wait(g);
            continue;
        }
        const auto due = tasks.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            wake.wait_until(g, due);
            continue;
        }
        std::function<void()> task = std::move(tasks.begin()->second);
        tasks.erase(tasks.begin());
        running = true;
        g.unlock();
        task();
        g.lock();
        running = false;
    }
}

}  // namespace lumo::DesktopSdk
