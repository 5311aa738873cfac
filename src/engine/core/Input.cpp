/*
 * Turns events fed by the host into per-frame key and pointer state. BeginFrame clears the edges
 * and the event list, the Feed functions then fill them, and the getters read the result; held
 * keys and the pointer position carry over between frames.
 */
#include "engine/core/Input.h"

#include <array>
#include <vector>

namespace lumo::Input {
namespace {

struct State {
    std::array<bool, static_cast<size_t>(Key::Count)> held{};
    std::array<bool, static_cast<size_t>(Key::Count)> down{};
    std::array<bool, static_cast<size_t>(Key::Count)> up{};
    std::vector<PointerEvent> events;
    bool pointerHeld = false;
    Vec2 pointer;
};

State& S() {
    static State s;
    return s;
}

// An out-of-range key shares slot 0 instead of indexing past the arrays.
size_t Index(Key k) {
    const auto i = static_cast<size_t>(k);
    return i < static_cast<size_t>(Key::Count) ? i : 0;
}

}  // namespace

bool GetKeyDown(Key k) { return S().down[Index(k)]; }
bool GetKey(Key k) { return S().held[Index(k)]; }
bool GetKeyUp(Key k) { return S().up[Index(k)]; }
std::span<const PointerEvent> PointerEvents() { return S().events; }
bool PointerHeld() { return S().pointerHeld; }
Vec2 PointerPosition() { return S().pointer; }

void BeginFrame() {
    State& s = S();
    s.down.fill(false);
    s.up.fill(false);
    s.events.clear();
}

void FeedKey(Key k, bool isDown) {
    State& s = S();
    const size_t i = Index(k);
    // Only a change of state sets an edge, so key repeat gives no second down. A press and release
    // within one frame sets both down and up.
    if (isDown && !s.held[i]) s.down[i] = true;
    if (!isDown && s.held[i]) s.up[i] = true;
    s.held[i] = isDown;
}

void FeedPointer(const PointerEvent& e) {
    State& s = S();
    s.events.push_back(e);
    s.pointer = e.screen;
    if (e.phase == PointerPhase::Down) s.pointerHeld = true;
    if (e.phase == PointerPhase::Up) s.pointerHeld = false;
}

void ResetForTests() { S() = State{}; }

}  // namespace lumo::Input
