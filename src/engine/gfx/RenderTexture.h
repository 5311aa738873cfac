#pragma once
#include <vector>

#include "engine/gfx/Texture.h"

namespace lumo {

// A GPU colour target (RGBA8) with an optional depth buffer. Under the null backend it has a
// size but no contents.
class RenderTexture : public TextureBase {
public:
    static RenderTexture* Create(int w, int h, int depthBits = 0, FilterMode filter = FilterMode::Bilinear,
                                 std::string name = {});
    // Pooled targets for one frame's work: released ones are reused by size, depth and filter,
    // so a steady frame allocates nothing.
    static RenderTexture* GetTemporary(int w, int h, int depthBits = 0, FilterMode filter = FilterMode::Bilinear);
    static void ReleaseTemporary(RenderTexture* rt);
    // Destroys every pooled target not in use.
    static void ReleaseAllTemporary();

    int DepthBits() const { return depthBits; }
    // The target's pixels, row 0 at the bottom (empty without a GPU).
    std::vector<Color32> ReadPixels() const;

private:
    RenderTexture(std::string name, int w, int h, int depth, FilterMode f);
    int depthBits;
    bool temporary = false;
    bool inUse = false;
};

}  // namespace lumo
