/*
 * Fits a stage camera to its render target or the screen: ScreenFit supplies the numbers, and
 * Apply sets them on the camera, the side bars and the PostFx home position.
 */
#include "app/StageCamera.h"

#include "engine/core/Node.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "view/PostFx.h"

namespace lumo::StageCamera {

namespace {

// The bars are a second camera beside the main one, created when first needed and afterwards only
// switched on or off.
void SideBars(Camera& main, bool needed) {
    Node* parent = main.GetNode()->Parent();
    Node* node = parent ? parent->Find("Side Bars") : nullptr;
    if (!node && !needed) return;
    if (!node) {
        node = Node::Create("Side Bars", parent);
        auto* bars = node->AddComponent<Camera>();
        bars->backgroundColor = {0, 0, 0, 1};
        bars->clearFlags = CameraClear::SolidColor;
        // Draws no objects, only its black clear.
        bars->cullingMask = 0;
        bars->allowHdr = false;
        bars->allowMsaa = false;
    }
    node->SetActive(needed);
    // One below the main camera, so the black is laid down before the view is drawn over it.
    if (auto* bars = node->GetComponent<Camera>()) bars->depth = main.depth - 1;
}

}  // namespace

ScreenFit::Aspect Apply(Camera& camera) {
    const RenderTexture* t = camera.targetTexture;
    const int w = t ? t->Width() : Graphics::ScreenWidth();
    const int h = t ? t->Height() : Graphics::ScreenHeight();
    return Apply(camera, static_cast<float>(w), static_cast<float>(h));
}

ScreenFit::Aspect Apply(Camera& camera, float width, float height) {
    const ScreenFit::Aspect fit = ScreenFit::Fit(width, height);
    camera.rect = fit.viewport;
    camera.orthographicSize = fit.orthographicSize;
    SideBars(camera, fit.sideBars);
    Node* node = camera.GetNode();
    auto* fx = node->GetComponent<PostFx>();
    if (!fx) fx = node->AddComponent<PostFx>();
    // Half the width and half the height, which puts the world origin at the view's bottom left
    // corner.
    fx->SetHome({18, fit.orthographicSize, -10});
    return fit;
}

}  // namespace lumo::StageCamera
