#pragma once
#include <chrono>
#include <mutex>
#include <string>

namespace lumo {

// A packaged file being read on a worker thread (Resources::RequestText). The main thread polls
// Done; once it is true the answer never changes. A read that has not finished by its time-out
// answers ok false with "timed out after N ms", and its late result is ignored.
class TextRequest {
public:
    TextRequest(std::string path, int timeoutMs);

    bool Done();
    bool Ok();
    std::string Text();
    std::string Error();

    // Called once by the reading thread.
    void Finish(bool ok, std::string textOrError);

private:
    std::mutex lock;
    std::string path;
    int timeoutMs;
    std::chrono::steady_clock::time_point deadline;
    bool done = false;
    bool ok = false;
    std::string text;
    std::string error;
};

}  // namespace lumo
