/*
 * Runs paired start and stop steps as a stack: a stop is kept only once its start has returned,
 * and stopping pops from the back.
 */
#include "engine/core/Lifetime.h"

#include <utility>

namespace lumo {

Lifetime::~Lifetime() { Stop(); }

void Lifetime::Start(std::string name, const Step& start, Step stop) {
    if (start) start();
    running.push_back({std::move(name), std::move(stop)});
}

void Lifetime::Stop() {
    while (!running.empty()) {
        // Moved out and popped before the call, so Names() no longer lists the entry while its
        // stop runs.
        Step stop = std::move(running.back().stop);
        running.pop_back();
        if (stop) stop();
    }
}

std::vector<std::string> Lifetime::Names() const {
    std::vector<std::string> names;
    names.reserve(running.size());
    for (const Entry& e : running) names.push_back(e.name);
    return names;
}

}  // namespace lumo
