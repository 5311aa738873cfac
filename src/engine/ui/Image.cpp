/*
 * Turns a sprite and a rect into one quad or up to nine. Build records the sprite id and type it
 * used and Changed compares against them, so assigning the public type field is enough to cause a
 * rebuild. Vertices stay white because the canvas applies the colour.
 */
#include "engine/ui/Image.h"

namespace lumo {

void Image::SetSprite(Sprite* s) {
    sprite = s;
    SetGeometryDirty();
}

TextureBase* Image::MainTexture() const {
    const Sprite* s = sprite.Get();
    return s ? s->GetTexture() : nullptr;
}

bool Image::Changed() const { return builtSprite != sprite.Id() || builtType != type; }

void Image::Build(UiMesh& out, const Rect& r) {
    builtSprite = sprite.Id();
    builtType = type;
    const Color32 white{255, 255, 255, 255};
    const Sprite* s = sprite.Get();
    const Texture* tex = s ? s->GetTexture() : nullptr;
    if (!s || !tex) {
        out.Quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, white);
        return;
    }
    const float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
    const lumo::Rect& tr = s->TextureRect();
    // Pixels to texture fractions: x 64 and width 32 in a texture 256 wide give u 0.25 to 0.375.
    const float u0 = tr.x / tw, v0 = tr.y / th, u1 = (tr.x + tr.width) / tw, v1 = (tr.y + tr.height) / th;
    const auto& b = s->Border();
    const bool hasBorder = b[0] > 0 || b[1] > 0 || b[2] > 0 || b[3] > 0;
    if (type == ImageType::Simple || !hasBorder) {
        out.Quad(r.x, r.y, r.x + r.width, r.y + r.height, u0, v0, u1, v1, white);
        return;
    }
    const float k = ReferencePixelsPerUnit / s->PixelsPerUnit();
    float l = b[0] * k, bo = b[1] * k, rr = b[2] * k, t = b[3] * k;
    // Borders of 30 and 50 in a rect 40 wide scale by 0.5 to 15 and 25, so the columns meet
    // instead of crossing.
    if (l + rr > r.width && l + rr > 0) {
        const float f = r.width / (l + rr);
        l *= f, rr *= f;
    }
    if (bo + t > r.height && bo + t > 0) {
        const float f = r.height / (bo + t);
        bo *= f, t *= f;
    }
    const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
    const float ys[4] = {r.y, r.y + bo, r.y + r.height - t, r.y + r.height};
    // These use the unscaled border, so a shrunk corner still shows its whole artwork.
    const float us[4] = {u0, (tr.x + b[0]) / tw, (tr.x + tr.width - b[2]) / tw, u1};
    const float vs[4] = {v0, (tr.y + b[1]) / th, (tr.y + tr.height - b[3]) / th, v1};
    for (int j = 0; j < 3; ++j) {
        // Zero borders and a squeezed-out centre add no quad.
        if (ys[j + 1] <= ys[j]) continue;
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i]) continue;
            out.Quad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], white);
        }
    }
}

}  // namespace lumo
