/*
 * Runs one piece of work at a time and keeps its future, which is valid from Start until Take.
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
    // The promise is fulfilled before Start returns, so Ready is true at once.
    std::promise<Result> done;
    done.set_value(work());
    result = done.get_future();
#else
    result = std::async(std::launch::async, std::move(work));
#endif
}

bool SampleJob::Ready() const {
    return result.valid() && result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

SampleJob::Result SampleJob::Take() {
    // Calling get on an invalid future is undefined, hence the check.
    if (!result.valid()) return {};
    return result.get();
}

}  // namespace lumo
