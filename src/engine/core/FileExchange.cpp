/*
 * Carries a picked file from the platform's event to the frame loop: Pick stores the callback,
 * Picked parks the bytes and Deliver passes them on once.
 */
#include "engine/core/FileExchange.h"

#include <optional>
#include <utility>

namespace lumo::FileExchange {

namespace {
struct State {
    Backend backend;
    std::function<void(const std::string&)> done;
    std::optional<std::string> picked;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

// Also drops a waiting callback and undelivered bytes.
void SetBackend(Backend backend) { S() = State{std::move(backend), {}, {}}; }

bool Available() { return S().backend.save && S().backend.pick; }

void Save(const std::string& name, const std::string& bytes) {
    if (S().backend.save) S().backend.save(name, bytes);
}

void Pick(std::function<void(const std::string&)> done) {
    if (!S().backend.pick) return;
    S().done = std::move(done);
    S().backend.pick();
}

void Picked(std::string bytes) { S().picked = std::move(bytes); }

void Deliver() {
    State& s = S();
    if (!s.picked) return;
    const std::string bytes = std::exchange(s.picked, std::nullopt).value();
    // Both slots are emptied before the callback runs, so a Pick made inside it keeps its new
    // callback.
    if (auto done = std::exchange(s.done, nullptr)) done(bytes);
}

}  // namespace lumo::FileExchange
