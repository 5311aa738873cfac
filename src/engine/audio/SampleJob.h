#pragma once
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace lumo {

// Synthesises a set of named sample buffers on a worker thread, so start-up need not wait for
// them. The owner polls Ready() on the main thread and takes the result there; clips and sources
// are made on the main thread only. Without threads (the browser build) the work runs on the main
// thread at the second poll, so that a first frame is on the screen before it (Take runs it at once).
class SampleJob {
public:
    using Result = std::vector<std::pair<std::string, std::vector<float>>>;

    SampleJob() = default;
    SampleJob(SampleJob&&) = default;
    SampleJob& operator=(SampleJob&&) = default;
    // Waits for unfinished work: the worker may not outlive what it writes to.
    ~SampleJob();

    void Start(std::function<Result()> work);
    // Started and its result not yet taken.
    bool Pending() const { return result.valid() || waiting; }
    // Finished and its result not yet taken.
    bool Ready();
    // Waits for the work and hands over its result (empty when nothing is pending).
    Result Take();

private:
    void RunWaiting();

    std::future<Result> result;
    // The browser build's work until it runs, and the polls it has waited.
    std::function<Result()> waiting;
    int polls = 0;
};

}  // namespace lumo
