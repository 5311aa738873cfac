#pragma once
#include "app/ScreenFit.h"

namespace lumo {

class Camera;

// The camera every battle frame assumes, set up in one place for the application root, the
// developer window and the headless capture, so their frames agree: the view is 36 units wide
// with y = 0 at its bottom edge (ScreenFit::Fit); a display wider than 18 : 31 gets black side
// bars from a camera "Side Bars" one below the main one that draws nothing; the post-processing
// component sits on the camera with its home at (18, orthographic size, -10). Calling it again
// after a resize refits the same objects.
namespace StageCamera {

// Fits camera to its render target (the screen when it has none).
ScreenFit::Aspect Apply(Camera& camera);
// The same for a target of width x height pixels.
ScreenFit::Aspect Apply(Camera& camera, float width, float height);

}  // namespace StageCamera
}  // namespace lumo
