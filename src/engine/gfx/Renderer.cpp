/*
 * Numbers renderers from 0 in construction order, to settle sorting ties.
 */
#include "engine/gfx/Renderer.h"

namespace lumo {
namespace {
uint64_t nextCreation = 0;
}

Renderer::Renderer() : creationIndex(nextCreation++) {}

}  // namespace lumo
