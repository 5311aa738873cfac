/*
 * Builds sprites from values made usable first: Create repairs the scale, rect and border, and the
 * constructor stores them as given.
 */
#include "engine/gfx/Sprite.h"

#include <algorithm>

#include "shared/Log.h"

namespace lumo {

Sprite::Sprite(std::string n, Texture* t, Rect r, Vec2 p, float ppu, std::array<float, 4> b)
    : Asset(std::move(n)), texture(t), rect(r), pivot(p), pixelsPerUnit(ppu), border(b) {}

Sprite* Sprite::Create(Texture* t, Rect r, Vec2 pivot, float ppu, std::array<float, 4> border, std::string name) {
    // Written as a negation so that NaN also falls back to 100; Size() divides by this value.
    if (!(ppu > 0)) {
        Log::Warning("[Engine] sprite '" + name + "' has pixels per unit " + std::to_string(ppu) + "; using 100");
        ppu = 100;
    }
    if (t) {
        const float tw = static_cast<float>(t->Width());
        const float th = static_cast<float>(t->Height());
        Rect c = r;
        c.x = std::clamp(c.x, 0.0f, tw);
        c.y = std::clamp(c.y, 0.0f, th);
        // The origin is clamped first, so the upper limit here cannot be negative. On a 64-pixel
        // texture, x 50 with width 20 becomes width 14.
        c.width = std::clamp(c.width, 0.0f, tw - c.x);
        c.height = std::clamp(c.height, 0.0f, th - c.y);
        if (!(c == r)) Log::Warning("[Engine] sprite '" + name + "' rect lies outside its texture; clamped");
        r = c;
    }
    for (float& b : border) b = std::max(0.0f, b);
    return Register(std::unique_ptr<Sprite>(new Sprite(std::move(name), t, r, pivot, ppu, border)));
}

}  // namespace lumo
