#pragma once
#include <vector>

#include "shared/Color.h"

namespace lumo {

class RenderTexture;

// Internal to the engine: GPU-side helpers shared by Graphics and the resources.
namespace GlBackend {

bool Active();
// Pixels of a render texture (null: the default target), row 0 at the bottom; empty without GL.
std::vector<Color32> ReadTarget(const RenderTexture* rt);

}  // namespace GlBackend
}  // namespace lumo
