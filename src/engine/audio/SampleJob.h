#pragma once
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace lumo {

// Synthesises a set of named sample buffers on a worker thread, so start-up need not wait for
// them. The owner polls Ready() on the main thread and takes the result there; clips and sources
// are made on the main thread only. Without threads (the browser build) Start runs the work at once.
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
    bool Pending() const { return result.valid(); }
    // Finished and its result not yet taken.
    bool Ready() const;
    // Waits for the work and hands over its result (empty when nothing is pending).
    Result Take();

private:
    std::future<Result> result;
};

}  // namespace lumo
