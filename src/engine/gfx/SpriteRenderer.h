#pragma once

#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

enum class SpriteDrawMode { Simple, Sliced };

// Draws a sprite at the node's transform, tinted by color. Simple: the sprite's own size.
// Sliced: a nine-slice of `size` world units with the sprite's border kept at its pixel size.
// The material defaults to "Sprites/Default"; the sprite's texture is bound as _MainTex.
class SpriteRenderer : public Renderer {
public:
    using ListedKind = SpriteRenderer;
    void SetSprite(Sprite* s) { sprite = s; }
    Sprite* GetSprite() const { return sprite.Get(); }
    Color color{1, 1, 1, 1};
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vec2 size{1, 1};

private:
    AssetRef<Sprite> sprite;
};

}  // namespace lumo
