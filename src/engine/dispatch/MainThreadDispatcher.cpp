/*
 * Keeps one queue of actions that other threads fill and the main thread empties in RunPending,
 * which then raises Frame. A blocking caller and its queued wrapper share a small record, and the
 * flags in it settle whether the wrapper, the time-out or Close ends the wait.
 * InitializeOnMainThread has to record the thread and a driver first; until then queued work is
 * refused. The state's lock and a record's lock are never held together, so the two sides cannot
 * deadlock on them.
 */
#include "engine/dispatch/MainThreadDispatcher.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/dispatch/DispatcherDriver.h"
#include "shared/Log.h"

namespace lumo::MainThreadDispatcher {
namespace {

struct Blocking;

struct State {
    std::mutex lock;
    std::deque<Action> queue;
    // Callers waiting in TryEnqueueBlocking, for Close; both under lock.
    std::vector<std::weak_ptr<Blocking>> waiting;
    bool closed = false;
    // A default thread id stands for no thread, so it doubles as "not initialised".
    std::atomic<std::thread::id> mainThread{std::thread::id()};
    std::atomic<DispatcherDriver*> driver{nullptr};
    std::string driverObjectName = "MainThreadDispatcher";
    std::string logTag = "[Dispatch]";
    Event<> frame;
    bool steppedByOwner = false;  // main thread only
};

State& S() {
    static State s;
    return s;
}

// What a blocking caller and its queued wrapper share; the wrapper may outlive the caller.
struct Blocking {
    // Guards done, abandoned and error; cancelled is atomic because the wrapper reads it without
    // this lock.
    std::mutex lock;
    std::condition_variable signal;
    bool done = false;
    bool abandoned = false;  // Close released the caller; the action did not run
    std::atomic<bool> cancelled{false};
    std::exception_ptr error;

    void Complete(std::exception_ptr failure = nullptr) {
        {
            // The error is stored before done is seen, under one lock, so a woken caller finds
            // both.
            std::lock_guard<std::mutex> g(lock);
            error = std::move(failure);
            done = true;
        }
        signal.notify_all();
    }
};

// Callable from any thread, since both values are atomics; a destroyed driver makes this false
// even though the main thread is still known.
bool Ready() { return S().driver.load() != nullptr && S().mainThread.load() != std::thread::id(); }

}  // namespace

void Configure(std::string driverObjectName, std::string logTag) {
    S().driverObjectName = std::move(driverObjectName);
    S().logTag = std::move(logTag);
}

bool InitializeOnMainThread() {
    State& s = S();
    const std::thread::id t = std::this_thread::get_id();
    const std::thread::id known = s.mainThread.load();
    // A repeated call from the same thread passes and replaces a lost driver; a call from another
    // thread changes nothing.
    if (known != std::thread::id() && known != t) return false;
    s.mainThread.store(t);
    if (!s.driver.load()) {
        std::vector<DispatcherDriver*> found;
        Scene::Collect(found);
        if (!found.empty()) {
            s.driver.store(found.front());
        } else {
            Node* n = Node::Create(s.driverObjectName);
            Scene::MarkPersistent(n);
            s.driver.store(n->AddComponent<DispatcherDriver>());
        }
    }
    return true;
}

void EnsureExists() {
    if (!InitializeOnMainThread())
        Log::Error(S().logTag + " the main-thread dispatcher must be initialised on the main thread");
}

bool IsInitialized() { return Ready(); }

bool IsMainThread() { return S().mainThread.load() == std::this_thread::get_id(); }

void Enqueue(Action action) {
    if (!action) return;
    State& s = S();
    if (!Ready()) {
        std::fprintf(stderr, "%s dispatcher is not initialised: the facade must be initialised on the main thread "
                     "before callbacks; action dropped\n", s.logTag.c_str());
        return;
    }
    std::lock_guard<std::mutex> g(s.lock);
    s.queue.push_back(std::move(action));
}

bool TryEnqueueBlocking(Action action, int timeoutMs) {
    if (!action) return true;
    // Only this thread empties the queue, so waiting here would block the very work being waited
    // for.
    if (IsMainThread()) {
        action();
        return true;
    }
    State& s = S();
    if (!Ready()) throw DispatchError("the main-thread dispatcher is not initialised");
    auto shared = std::make_shared<Blocking>();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.closed) {
            Log::Warning(s.logTag + " main-thread dispatch refused: the main loop has stopped");
            return false;
        }
        // The list holds weak pointers, so finished calls leave expired entries; dropping them
        // here keeps it from growing with every call.
        std::erase_if(s.waiting, [](const std::weak_ptr<Blocking>& w) { return w.expired(); });
        s.waiting.push_back(shared);
        // The wrapper owns the record through its shared pointer, so it can still complete it
        // after the caller has timed out and returned.
        s.queue.push_back([shared, action = std::move(action)] {
            if (shared->cancelled.load()) {
                shared->Complete();
                return;
            }
            std::exception_ptr failure;
            try {
                action();
            } catch (...) {
                failure = std::current_exception();
            }
            shared->Complete(std::move(failure));
        });
    }
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> g(shared->lock);
        // The predicate covers an action that finished before the wait began as well as spurious
        // wake-ups.
        if (!shared->signal.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return shared->done; })) {
            // The wrapper reads this once, before it starts the action. The lock is released
            // before logging so that the wrapper's Complete need not wait for the log.
            shared->cancelled.store(true);
            g.unlock();
            Log::Warning(s.logTag + " main-thread dispatch timed out after " + std::to_string(timeoutMs) +
                         "ms (the engine main loop is probably paused); the queued work is discarded on resume");
            return false;
        }
        if (shared->abandoned) {
            Log::Warning(s.logTag + " main-thread dispatch abandoned: the main loop has stopped");
            return false;
        }
        // Taken out under the lock, so the exception is freed on this thread, not by the main
        // thread dropping its wrapper.
        error = std::move(shared->error);
    }
    if (error) {
        // DispatchError captures the exception being handled at the moment it is constructed, so
        // the stored one has to be rethrown and caught first to become the nested one.
        try {
            std::rethrow_exception(error);
        } catch (...) {
            std::throw_with_nested(DispatchError("main-thread dispatch failed"));
        }
    }
    return true;
}

// A time-out or a closed dispatcher shows only in the log, as the result is dropped; a
// DispatchError still reaches the caller.
void EnqueueBlocking(Action action) { TryEnqueueBlocking(std::move(action), MainThreadDispatchTimeoutMs); }

void Close() {
    State& s = S();
    std::vector<std::shared_ptr<Blocking>> release;
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.closed = true;
        // Strong references are gathered under the queue lock and used after it is released, which
        // keeps each record alive while its caller is being woken.
        for (const auto& w : s.waiting)
            if (auto b = w.lock()) release.push_back(std::move(b));
        s.waiting.clear();
    }
    // Queued actions only run on this thread, so none is half done: what is not done never runs.
    for (const auto& b : release) {
        b->cancelled.store(true);
        {
            std::lock_guard<std::mutex> g(b->lock);
            // A wrapper that has already completed keeps its real result; only callers still
            // waiting are marked abandoned.
            if (b->done) continue;
            b->abandoned = true;
            b->done = true;
        }
        b->signal.notify_all();
    }
}

void RunPending() {
    State& s = S();
    for (;;) {
        Action next;
        {
            // Held just long enough to take one action. Holding it while the action runs would
            // deadlock as soon as that action queued more work.
            std::lock_guard<std::mutex> g(s.lock);
            if (s.queue.empty()) break;
            next = std::move(s.queue.front());
            s.queue.pop_front();
        }
        try {
            next();
        } catch (const std::exception& e) {
            Log::Error(s.logTag + " dispatch error: " + e.what());
        } catch (...) {
            Log::Error(s.logTag + " dispatch error: unknown exception");
        }
    }
    s.frame();
}

Event<>& Frame() { return S().frame; }

void SetSteppedByOwner(bool byOwner) { S().steppedByOwner = byOwner; }
bool SteppedByOwner() { return S().steppedByOwner; }

void ForgetDriver(const DispatcherDriver* driver) {
    DispatcherDriver* expected = const_cast<DispatcherDriver*>(driver);
    // Clears the pointer only if it still names this driver, so destroying a second driver
    // component leaves the registered one in place.
    S().driver.compare_exchange_strong(expected, nullptr);
}

// The name and tag return to their defaults too, so Configure has to be called again before the
// next initialisation if others are wanted.
void Stop() {
    State& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.queue.clear();
        s.waiting.clear();
        s.closed = false;
    }
    s.mainThread.store(std::thread::id());
    s.driver.store(nullptr);
    s.frame.Clear();
    s.steppedByOwner = false;
    s.driverObjectName = "MainThreadDispatcher";
    s.logTag = "[Dispatch]";
}

}  // namespace lumo::MainThreadDispatcher
