#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "shared/Color.h"

namespace lumo {

enum class FilterMode { Point, Bilinear };

// Anything a material can sample: a CPU-filled Texture or a RenderTexture. Always clamped,
// never mipmapped.
class TextureBase : public Asset {
public:
    int Width() const { return width; }
    int Height() const { return height; }
    FilterMode Filter() const { return filter; }
    void SetFilter(FilterMode f) { filter = f; ++version; }
    // Bumped whenever the GPU copy must be refreshed.
    uint64_t Version() const { return version; }

protected:
    TextureBase(std::string name, int w, int h, FilterMode f);
    int width;
    int height;
    FilterMode filter;
    uint64_t version = 1;
};

// RGBA8 texture filled from CPU pixels; row 0 is the bottom row (v = 0), index y * width + x.
class Texture : public TextureBase {
public:
    // Sizes outside 1..8192 are clamped (with a log line).
    static Texture* Create(int w, int h, FilterMode filter = FilterMode::Bilinear, std::string name = {});

    // Copies min(pixels.size(), width * height) pixels; the rest keep their values.
    void SetPixels32(std::span<const Color32> pixels);
    void SetPixel(int x, int y, Color32 c);     // out of range is ignored
    Color32 GetPixel(int x, int y) const;       // out of range reads clamped
    std::span<const Color32> Pixels() const { return pixels; }
    std::span<Color32> MutablePixels() { return pixels; }
    // Schedules the upload of the current pixels (done by the renderer before the next draw).
    void Apply() { ++version; }

private:
    Texture(std::string name, int w, int h, FilterMode f);
    std::vector<Color32> pixels;
};

}  // namespace lumo
