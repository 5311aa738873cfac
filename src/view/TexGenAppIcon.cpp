#include <algorithm>
#include <array>
#include <cmath>

#include "shared/Palette.h"
#include "view/TexGen.h"

namespace lumo::TexGen {

namespace {

// The picture: a wall of glowing blocks, one of them breaking under a shot from the turret
// below, over the battle's night sky. Coordinates in the unit square with y up.
constexpr Color Night{0.015f, 0.02f, 0.06f, 1};
constexpr Color Dusk{0.20f, 0.035f, 0.19f, 1};
constexpr Color Hot{0.85f, 1.0f, 1.0f, 1};
Color Tint(Color32 c) { return Color::FromBytes(c); }

constexpr int WallColumns = 4;
constexpr int WallRows = 3;
constexpr float BlockStep = 0.23f;
constexpr float BlockHalf = 0.09f;
constexpr float WallLeft = 0.5f - BlockStep * (WallColumns - 1) * 0.5f;
constexpr float WallTop = 0.86f;
// The block the shot has just broken, and the one it is breaking now.
constexpr int GoneColumn = 1, GoneRow = 2;
constexpr int HitColumn = 1, HitRow = 1;

float Sq(float v) { return v * v; }
float Box(Vec2 p, Vec2 c, float h, float round) {
    const float dx = std::max(std::abs(p.x - c.x) - h + round, 0.0f);
    const float dy = std::max(std::abs(p.y - c.y) - h + round, 0.0f);
    const float inside = std::min(std::max(std::abs(p.x - c.x), std::abs(p.y - c.y)) - h + round, 0.0f);
    return std::sqrt(dx * dx + dy * dy) + inside - round;
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
Color Add(Color a, Color c, float amount) {
    return {a.r + c.r * amount, a.g + c.g * amount, a.b + c.b * amount, 1};
}

// Coverage of a shape from its distance, antialiased over one pixel, and its soft glow.
float Cover(float d, float pixel) { return Clamp01(0.5f - d / pixel); }
float Glow(float d, float reach) { return Sq(Clamp01(1.0f - std::max(d, 0.0f) / reach)); }

Color BlockColour(int column, int row) {
    if (column == HitColumn && row == HitRow) return Hot;
    return Tint((column + row) % 3 == 0 ? Palette::Magenta
                                        : ((column * 7 + row) % 5 == 0 ? Palette::Yellow : Palette::Cyan));
}

Color Picture(Vec2 p, float pixel) {
    const Color cyan = Tint(Palette::Cyan), magenta = Tint(Palette::Magenta);
    Color c = Mix(Dusk, Night, Clamp01(std::pow(Clamp01(p.y * 1.6f), 0.7f)));

    // The shot: from the turret's muzzle to the block it is breaking.
    const Vec2 muzzle = V(WallLeft + BlockStep * HitColumn, 0.3f);
    const Vec2 impact = V(muzzle.x, WallTop - BlockStep * HitRow - BlockHalf);
    const float beam = Seg(p, muzzle, impact, 0.018f);
    c = Add(c, cyan, 0.55f * Glow(beam, 0.09f));

    for (int row = 0; row < WallRows; ++row) {
        for (int column = 0; column < WallColumns; ++column) {
            if (column == GoneColumn && row == GoneRow) continue;
            const Vec2 centre = V(WallLeft + BlockStep * column, WallTop - BlockStep * row);
            const float d = Box(p, centre, BlockHalf, 0.025f);
            const Color tint = BlockColour(column, row);
            // An outlined block with a dim fill, as the battle draws them; a thicker outline at
            // small sizes so the favicon still reads as blocks.
            const float edge = std::max(0.022f, 1.6f * pixel);
            // Lit from above, like glass.
            const float light = 0.08f + 0.2f * Clamp01((p.y - centre.y + BlockHalf) / (2 * BlockHalf));
            c = Add(c, tint, light * Cover(d, pixel) + 0.35f * Glow(d, 0.06f));
            c = Mix(c, tint, Cover(std::abs(d + edge * 0.5f) - edge * 0.5f, pixel));
        }
    }
    // The breaking block flares.
    const Vec2 hit = V(WallLeft + BlockStep * HitColumn, WallTop - BlockStep * HitRow);
    c = Add(c, Hot, 0.5f * Glow(Circle(p, hit, 0.05f), 0.16f));

    // Shards thrown off the breaking block.
    constexpr std::array<Vec2, 5> Shards{V(-0.17f, 0.05f), V(0.16f, 0.09f), V(-0.13f, -0.12f), V(0.19f, -0.08f),
                                         V(0.02f, 0.17f)};
    for (const Vec2 s : Shards) {
        const float d = Circle(p, hit + s, 0.012f);
        c = Add(c, Hot, 0.4f * Glow(d, 0.03f));
        c = Mix(c, Hot, Cover(d, pixel));
    }
    c = Mix(c, Hot, Cover(beam, pixel));
    c = Add(c, cyan, 0.8f * Glow(Circle(p, impact, 0.01f), 0.05f));

    // The turret: an arrowhead in the second accent colour with a glow.
    const std::array<Vec2, 4> turret{V(muzzle.x, 0.36f), V(muzzle.x - 0.13f, 0.1f), V(muzzle.x, 0.17f),
                                     V(muzzle.x + 0.13f, 0.1f)};
    const float t = Poly(p, turret);
    c = Add(c, magenta, 0.45f * Glow(t, 0.08f));
    c = Mix(c, Mix(magenta, Hot, 0.25f), Cover(t, pixel));
    return c;
}

// The plain icon's outline: a square with rounded corners filling the image.
float Plate(Vec2 p) { return Box(p, V(0.5f, 0.5f), 0.5f, 0.18f); }

}  // namespace

std::vector<Color32> AppIconPixels(int size, AppIconShape shape) {
    if (size <= 0) return {};
    const float pixel = 1.0f / static_cast<float>(size);
    // A maskable icon keeps the picture in the central circle of radius 0.4 that every launcher's
    // mask leaves; the others show it a little inside the edge, where rounded corners do not reach.
    const float scale = shape == AppIconShape::Maskable ? 0.64f : 0.9f;
    return Pixels(size, size, [&](float u, float v) {
        const Vec2 p = V(0.5f + (u - 0.5f) / scale, 0.5f + (v - 0.5f) / scale);
        Color c = Picture(p, pixel / scale);
        if (shape == AppIconShape::Plate) {
            const float d = Plate(V(u, v));
            c = Mix(c, Mix(Tint(Palette::Cyan), Hot, 0.3f), 0.6f * Cover(std::abs(d + 0.008f) - 0.008f, pixel));
            c.a = Cover(d, pixel);
        }
        return c;
    });
}

}  // namespace lumo::TexGen
