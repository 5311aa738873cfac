#pragma once
#include "engine/gfx/Sprite.h"
#include "engine/ui/Graphic.h"

namespace lumo {

enum class ImageType { Simple, Sliced };

// A sprite stretched over the rect (Simple), or nine-sliced so the sprite's border keeps its size
// (Sliced): a border of b pixels is b x 100 / pixelsPerUnit canvas units, shrunk evenly when
// the rect is smaller than both borders together. Without a sprite it is a solid rectangle.
class Image : public Graphic {
public:
    void SetSprite(Sprite* s);
    Sprite* GetSprite() const { return sprite.Get(); }
    ImageType type = ImageType::Simple;

    TextureBase* MainTexture() const override;

    // Canvas units per sprite pixel at 100 pixels per unit.
    static constexpr float ReferencePixelsPerUnit = 100;

protected:
    void Build(UiMesh& out, const Rect& rect) override;
    bool Changed() const override;

private:
    AssetRef<Sprite> sprite;
    int builtSprite = -1;
    ImageType builtType = ImageType::Simple;
};

}  // namespace lumo
