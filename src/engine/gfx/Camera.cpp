/*
 * Chooses the main camera and converts between screen pixels and world units. Both conversions use
 * the viewport's rounded pixel size, the node's position and orthographicSize, so they are
 * inverses while the viewport has an area.
 */
#include "engine/gfx/Camera.h"

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Graphics.h"

namespace lumo {
namespace {
Camera* mainCamera = nullptr;

float TargetW(const Camera& c) {
    return static_cast<float>(c.targetTexture ? c.targetTexture->Width() : Graphics::ScreenWidth());
}
float TargetH(const Camera& c) {
    return static_cast<float>(c.targetTexture ? c.targetTexture->Height() : Graphics::ScreenHeight());
}
}  // namespace

Camera* Camera::Main() {
    // A marked camera that is not live keeps its mark and is returned again once live.
    if (mainCamera && mainCamera->IsLive()) return mainCamera;
    static std::vector<Camera*> all;
    Scene::Listed(all);
    Camera* first = nullptr;
    // The list is in the order cameras became live, so the first in tree order has to be searched
    // for.
    for (Camera* c : all)
        if (!first || Scene::TreeOrder(*c, *first)) first = c;
    return first;
}

void Camera::MakeMain() { mainCamera = this; }

void Camera::OnDestroy() {
    if (mainCamera == this) mainCamera = nullptr;
}

// Adding 0.5 rounds to the nearest pixel: half of a 1081-pixel target is 540.5 and gives 541.
int Camera::PixelWidth() const { return static_cast<int>(rect.width * TargetW(*this) + 0.5f); }
int Camera::PixelHeight() const { return static_cast<int>(rect.height * TargetH(*this) + 0.5f); }

float Camera::Aspect() const {
    const int h = PixelHeight();
    return h > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(h) : 1.0f;
}

Vec2 Camera::ScreenToWorld(Vec2 s) const {
    const float px = rect.x * TargetW(*this), py = rect.y * TargetH(*this);
    const float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
    const Vec3 c = GetNode() ? GetNode()->Position() : Vec3{};
    const float halfH = orthographicSize, halfW = orthographicSize * Aspect();
    // An empty viewport maps to the camera's centre instead of dividing by zero. With size 5 at
    // the origin on a full 1600x900 screen, pixel (1600, 900) gives about (8.89, 5).
    const float nx = w > 0 ? (s.x - px) / w : 0.5f, ny = h > 0 ? (s.y - py) / h : 0.5f;
    return {c.x - halfW + nx * 2 * halfW, c.y - halfH + ny * 2 * halfH};
}

Vec2 Camera::WorldToScreen(Vec2 p) const {
    const float px = rect.x * TargetW(*this), py = rect.y * TargetH(*this);
    const float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
    const Vec3 c = GetNode() ? GetNode()->Position() : Vec3{};
    const float halfH = orthographicSize, halfW = orthographicSize * Aspect();
    return {px + (p.x - (c.x - halfW)) / (2 * halfW) * w, py + (p.y - (c.y - halfH)) / (2 * halfH) * h};
}

}  // namespace lumo
