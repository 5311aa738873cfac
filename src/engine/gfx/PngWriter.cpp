/*
 * Checks the pixel count, flips the rows into a temporary copy and hands that to stb_image_write.
 */
#include "engine/gfx/PngWriter.h"

#include <algorithm>
#include <vector>

#include "shared/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace lumo {

bool WritePng(const std::string& path, int w, int h, std::span<const Color32> px) {
    // Both sides are widened before multiplying, so a large w times h cannot overflow int.
    if (w < 1 || h < 1 || px.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
        Log::Error("[Png] " + path + ": " + std::to_string(px.size()) + " pixels do not make " + std::to_string(w) +
                   "x" + std::to_string(h));
        return false;
    }
    std::vector<Color32> flipped(px.size());
    const auto W = static_cast<size_t>(w);
    // With h = 3, output row 0 is copied from source row 2, row 1 from row 1 and row 2 from row 0.
    for (size_t y = 0; y < static_cast<size_t>(h); ++y)
        std::copy_n(px.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(h) - 1 - y) * W), W,
                    flipped.begin() + static_cast<std::ptrdiff_t>(y * W));
    // The stride is w * 4 bytes, so Color32 has to stay four packed bytes.
    if (!stbi_write_png(path.c_str(), w, h, 4, flipped.data(), w * 4)) {
        Log::Error("[Png] could not write " + path);
        return false;
    }
    return true;
}

}  // namespace lumo
