/*
 * Runs one piece of work behind a std::future, whether a thread or a later poll produces it, so
 * Ready and Take read both alike.
 */
#include "engine/audio/SampleJob.h"

#include <chrono>

namespace lumo {

SampleJob::~SampleJob() {
    if (result.valid()) result.wait();
}

void SampleJob::Start(std::function<Result()> work) {
    if (result.valid()) result.wait();
#ifdef __EMSCRIPTEN__
    waiting = std::move(work);
    polls = 0;
#else
    result = std::async(std::launch::async, std::move(work));
#endif
}

void SampleJob::RunWaiting() {
    std::promise<Result> done;
    done.set_value(waiting());
    waiting = nullptr;
    result = done.get_future();
}

bool SampleJob::Ready() {
    // Start resets polls to 0, so the first call only counts and the second runs the work,
    // blocking until it ends.
    if (waiting && ++polls >= 2) RunWaiting();
    return result.valid() && result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

SampleJob::Result SampleJob::Take() {
    if (waiting) RunWaiting();
    if (!result.valid()) return {};
    return result.get();
}

}  // namespace lumo
