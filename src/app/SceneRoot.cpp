/*
 * Builds the base a scene stands on, in dependency order: the camera is found or made, configured
 * and fitted, and then the canvas that renders through it is added if wanted. The returned Parts
 * only point at components held by scene nodes.
 */
#include "app/SceneRoot.h"

#include "app/ScreenFit.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/RectTransform.h"
#include "ui/Modal.h"
#include "ui/Ui.h"
#include "view/PostFx.h"

namespace lumo::SceneRoot {

Parts Build(Node* root, const Options& options) {
    Scene::MarkPersistent(root);
    Parts parts;
    parts.cam = Camera::Main();
    if (!parts.cam) {
        Node* camNode = Node::Create("Main Camera", root);
        parts.cam = camNode->AddComponent<Camera>();
        parts.cam->MakeMain();
    }
    parts.cam->clearFlags = CameraClear::SolidColor;
    parts.cam->backgroundColor = options.background;
    parts.cam->allowHdr = false;
    parts.cam->allowMsaa = false;
    parts.cam->nearClip = 0.1f;
    parts.cam->farClip = 50;
    // A reused camera may already carry the effect, so it is added only when missing.
    if (options.postFx && !parts.cam->GetNode()->GetComponent<PostFx>()) parts.cam->GetNode()->AddComponent<PostFx>();
    if (options.fit) options.fit(*parts.cam);
    // Without a canvas, screens and modals stay null and the modal stack's layer is left as it
    // was.
    if (!options.canvas) return parts;

    // Without an input dispatcher no widget hears the pointer.
    if (!PointerRouter::Current()) Node::Create("EventSystem", root)->AddComponent<PointerRouter>();
    Node* canvasNode = Node::Create("Canvas", root);
    canvasNode->SetLayer(Ui::Layer);
    auto* canvas = canvasNode->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = parts.cam;
    canvas->sortingOrder = 100;
    canvas->referenceResolution = {ScreenFit::RefWidth, 1920};
    // Zero matches width alone: the canvas stays 1080 units wide and its height follows the
    // screen's shape.
    canvas->matchWidthOrHeight = 0;
    parts.screens = Ui::Stretch(Ui::Rect("Screens", canvasNode), 0);
    parts.modals = Ui::Stretch(Ui::Rect("Modals", canvasNode), 0);
    Modal::SetLayer(parts.modals);
    return parts;
}

}  // namespace lumo::SceneRoot
