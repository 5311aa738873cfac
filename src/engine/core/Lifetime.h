#pragma once
#include <functional>
#include <string>
#include <vector>

namespace lumo {

// The services that keep state while their owner runs (the application's root owns one), in the
// order they started. Start runs a service's start step at once and keeps its stop step; Stop runs
// the kept stops in exact reverse of the starts, so nothing stops before what was started on top
// of it. A stop that starts or stops services itself is not supported. Main thread only.
// Destroying a running Lifetime stops it.
class Lifetime {
public:
    using Step = std::function<void()>;

    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime();

    // start may be empty: state that needs no work to begin with, only an end.
    void Start(std::string name, const Step& start, Step stop);
    // Safe to call when nothing runs.
    void Stop();

    bool Running() const { return !running.empty(); }
    // The running services' names, in start order.
    std::vector<std::string> Names() const;

private:
    struct Entry {
        std::string name;
        Step stop;
    };
    std::vector<Entry> running;
};

}  // namespace lumo
