/*
 * Holds a texture's pixels in a row-by-row array whose size is fixed at creation. Create forces
 * both sides into 1..8192, and the pixel accessors rely on that.
 */
#include "engine/gfx/Texture.h"

#include <algorithm>

#include "shared/Log.h"

namespace lumo {

TextureBase::TextureBase(std::string n, int w, int h, FilterMode f)
    : Asset(std::move(n)), width(w), height(h), filter(f) {}

Texture::Texture(std::string n, int w, int h, FilterMode f)
    : TextureBase(std::move(n), w, h, f), pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {}

Texture* Texture::Create(int w, int h, FilterMode filter, std::string name) {
    if (w < 1 || h < 1 || w > 8192 || h > 8192) {
        Log::Warning("[Engine] texture '" + name + "' has size " + std::to_string(w) + "x" + std::to_string(h) +
                     "; using a size within 1..8192");
        w = std::clamp(w, 1, 8192);
        h = std::clamp(h, 1, 8192);
    }
    return Register(std::unique_ptr<Texture>(new Texture(std::move(name), w, h, filter)));
}

// Copies only as many pixels as both sides have; a short source leaves the rest unchanged.
void Texture::SetPixels32(std::span<const Color32> src) {
    const size_t n = std::min(src.size(), pixels.size());
    std::copy_n(src.begin(), n, pixels.begin());
}

void Texture::SetPixel(int x, int y, Color32 c) {
    // Writes outside the texture are ignored, whereas GetPixel clamps to the nearest edge pixel.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // With width 4, pixel (1, 2) is element 2 * 4 + 1 = 9.
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
}

Color32 Texture::GetPixel(int x, int y) const {
    // Needs width and height of at least 1, or the clamp range would be inverted.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

}  // namespace lumo
