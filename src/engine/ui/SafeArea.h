#pragma once
#include "engine/core/Rect.h"

namespace lumo {

// The part of the screen not covered by notches or rounded corners, in screen pixels (origin
// bottom-left). On desktop it is the whole screen; insets can be simulated with
// SetSimulatedInsets or the environment variable LUMO_SAFE_AREA_INSETS="top,bottom,left,right"
// (pixels, read at the first query). Tests start clean with ResetForTests().
namespace SafeArea {

Rect Get();
void SetSimulatedInsets(float top, float bottom, float left = 0, float right = 0);
void ResetForTests();

}  // namespace SafeArea
}  // namespace lumo
