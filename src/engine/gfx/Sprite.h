#pragma once
#include <array>

#include "engine/core/Rect.h"
#include "engine/gfx/Texture.h"
#include "shared/Vec2.h"

namespace lumo {

// A rectangle of a texture placed in the world: pivot (0..1 within the rect), pixels per world
// unit, and a nine-slice border (left, bottom, right, top, in pixels).
class Sprite : public Asset {
public:
    // pixelsPerUnit <= 0 falls back to 100 (with a log line); a rect outside the texture is clamped.
    static Sprite* Create(Texture* texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
                          std::array<float, 4> border = {}, std::string name = {});

    Texture* GetTexture() const { return texture.Get(); }
    const Rect& TextureRect() const { return rect; }
    Vec2 Pivot() const { return pivot; }
    float PixelsPerUnit() const { return pixelsPerUnit; }
    const std::array<float, 4>& Border() const { return border; }
    // Size in world units at scale 1.
    Vec2 Size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }

private:
    Sprite(std::string name, Texture* t, Rect r, Vec2 p, float ppu, std::array<float, 4> b);
    AssetRef<Texture> texture;
    Rect rect;
    Vec2 pivot;
    float pixelsPerUnit;
    std::array<float, 4> border;
};

}  // namespace lumo
