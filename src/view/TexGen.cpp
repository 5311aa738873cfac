/*
 * Turns pixel functions into engine textures and sprites and keeps them in two static caches.
 * Shapes and icons go through Make, which looks up the key, samples the function with Pixels and
 * uploads the result. SpriteOf then wraps a live texture in a sprite. Skyline goes straight to
 * Upload and leaves the caches alone.
 */
#include "view/TexGen.h"

#include <charconv>
#include <unordered_map>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "shared/Log.h"

namespace lumo::TexGen {

namespace {

struct Caches {
    std::unordered_map<std::string, AssetRef<Texture>> textures;
    std::unordered_map<std::string, AssetRef<Sprite>> sprites;
};

Caches& State() {
    static Caches c;
    return c;
}

Texture* Upload(const std::string& name, int w, int h, std::span<const Color32> px, bool point) {
    Texture* t = Texture::Create(w, h, point ? FilterMode::Point : FilterMode::Bilinear, name);
    t->SetPixels32(px);
    t->Apply();
    return t;
}

// The key must be one of the shape names, since the entry found is used directly.
Texture* ShapeTex(std::string_view key) {
    const ShapeInfo* s = FindShape(key);
    return Make(std::string(key), s->w, s->h, s->pixel, false);
}

}  // namespace

// A hit returns the cached texture and ignores the other arguments, so a key must stand for one
// image. An entry whose texture is gone is built again and overwritten.
Texture* Make(const std::string& key, int w, int h, const PixelFn& f, bool point) {
    auto& cache = State().textures;
    if (auto it = cache.find(key); it != cache.end()) {
        if (Texture* t = it->second.Get()) return t;
    }
    if (w <= 0 || h <= 0 || !f) {
        Log::Warning("[TexGen] texture \"" + key + "\" has no size or no pixel function; using 1x1 white");
        const Color32 white{255, 255, 255, 255};
        Texture* t = Upload(key, 1, 1, std::span<const Color32>(&white, 1), point);
        cache[key] = t;
        return t;
    }
    Texture* t = Upload(key, w, h, Pixels(w, h, f), point);
    cache[key] = t;
    return t;
}

Texture* Dot() { return ShapeTex("dot"); }
Texture* Streak() { return ShapeTex("streak"); }
Texture* Ring() { return ShapeTex("ring"); }
Texture* Beam() { return ShapeTex("beam"); }
Texture* Square() { return ShapeTex("square"); }
Texture* White() { return ShapeTex("white"); }

std::string SpriteKey(const Texture& t, float pixelsPerUnit) {
    char buf[32];
    // to_chars writes the shortest text that reads back as the same float, so different values get
    // different keys; texture 7 at 100 gives "7:100".
    const auto res = std::to_chars(buf, buf + sizeof buf, pixelsPerUnit);
    return std::to_string(t.InstanceId()) + ":" + std::string(buf, res.ptr);
}

Sprite* SpriteOf(Texture* t, float pixelsPerUnit, const std::array<float, 4>& border) {
    if (!Asset::IsAlive(t)) {
        Log::Warning("[TexGen] SpriteOf needs a live texture");
        return nullptr;
    }
    auto& cache = State().sprites;
    // -0 and 0 are the same value and must share a key.
    const std::string key = SpriteKey(*t, pixelsPerUnit == 0 ? 0.0f : pixelsPerUnit);
    if (auto it = cache.find(key); it != cache.end()) {
        if (Sprite* s = it->second.Get()) return s;
    }
    // Zero or less means one unit across: a 128-pixel icon gets 128 pixels per unit.
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : static_cast<float>(t->Width());
    const Rect whole{0, 0, static_cast<float>(t->Width()), static_cast<float>(t->Height())};
    Sprite* s = Sprite::Create(t, whole, Vec2{0.5f, 0.5f}, ppu, border, t->Name());
    cache[key] = s;
    return s;
}

Texture* IconTex(std::string_view name) {
    const std::string n(name);
    // The prefix keeps icons apart from shapes in the shared cache.
    return Make("icon_" + n, 128, 128, [n](float u, float v) { return IconPixel(n, u, v); }, false);
}

Sprite* Icon(std::string_view name) { return SpriteOf(IconTex(name), 0); }

Texture* Skyline() {
    const std::vector<Color32> px = SkylinePixels();
    return Upload("Skyline", SkylineW, SkylineH, px, false);
}

void ResetForTests() {
    State().textures.clear();
    State().sprites.clear();
}

}  // namespace lumo::TexGen
