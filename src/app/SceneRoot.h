#pragma once
#include <functional>

#include "shared/Color.h"

namespace lumo {

class Camera;
class Node;
class RectTransform;

// What every scene of the game stands on, set up in one place for the game's root, the UI sheet,
// the gallery and the dev battle. Under a root object (made persistent): the main camera "Main
// Camera" (the one that exists already, else a new one) in the scene's background colour, with
// the screen feel (PostFx) when asked, fitted by the scene's own fit; and for a scene with widgets
// the UI input dispatcher "EventSystem" (unless one exists) and a "Canvas" (sorting order 100,
// 1080 x 1920 matched on width, on the UI layer) holding a "Screens" layer and a "Modals" layer
// above it, which the modal stack opens into.
namespace SceneRoot {

struct Options {
    Color background;
    bool postFx = false;
    // Fits the camera to the screen before the canvas is made (StageCamera::Apply, or a scene's own).
    std::function<void(Camera&)> fit;
    bool canvas = false;
};

struct Parts {
    Camera* cam = nullptr;
    RectTransform* screens = nullptr;
    RectTransform* modals = nullptr;
};

Parts Build(Node* root, const Options& options);

}  // namespace SceneRoot
}  // namespace lumo
