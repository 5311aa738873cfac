#pragma once
#include <span>

#include "shared/Vec2.h"

namespace lumo {

enum class Key {
    Unknown, Escape, Space, Return, Backspace, Tab, Left, Right, Up, Down,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Shift, Ctrl, Home, End, Delete,  // Shift and Ctrl: either side; Ctrl also the Command key
    Count
};

enum class PointerPhase { Down, Move, Up };

// screen: pixels, origin at the bottom-left of the window. id 0 is the mouse; touches count up.
struct PointerEvent {
    int id = 0;
    PointerPhase phase = PointerPhase::Down;
    Vec2 screen;
};

// This frame's keyboard and pointer input. The frame loop feeds it; tests may too.
// Tests start clean with ResetForTests().
namespace Input {

bool GetKeyDown(Key k);   // pressed during this frame
bool GetKey(Key k);       // held
bool GetKeyUp(Key k);
std::span<const PointerEvent> PointerEvents();   // this frame's, in arrival order
bool PointerHeld();
Vec2 PointerPosition();

// Feeding (frame loop, tests).
void BeginFrame();        // clears the per-frame lists
void FeedKey(Key k, bool down);
void FeedPointer(const PointerEvent& e);
void ResetForTests();

}  // namespace Input
}  // namespace lumo
