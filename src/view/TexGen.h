#pragma once
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

class Texture;
class Sprite;

// Every texture of the game is computed here from a function of texture coordinates and cached
// by key. Textures are white and carry their shape in alpha. The pixel functions below build CPU
// images (row 0 = bottom row) and need no GPU; uploading and caching go through the engine.
// Tests start clean with ResetForTests().
namespace TexGen {

using PixelFn = std::function<Color(float u, float v)>;

// --- CPU images -----------------------------------------------------------------------------

// f sampled at every pixel centre ((x + 0.5) / w, (y + 0.5) / h); index y * w + x.
std::vector<Color32> Pixels(int w, int h, const PixelFn& f);

Color DotPixel(float u, float v);
Color StreakPixel(float u, float v);
Color RingPixel(float u, float v);
Color BeamPixel(float u, float v);
Color SquarePixel(float u, float v);
Color WhitePixel(float u, float v);

struct ShapeInfo {
    std::string_view key;
    int w;
    int h;
    Color (*pixel)(float, float);
};
// The six shapes in the order dot, streak, ring, beam, square, white.
std::span<const ShapeInfo> Shapes();
// nullptr when key is not a shape.
const ShapeInfo* FindShape(std::string_view key);

// Signed distance helpers (negative inside).
float Seg(Vec2 p, Vec2 a, Vec2 b, float r);
float Circle(Vec2 p, Vec2 c, float r);
float Poly(Vec2 p, std::span<const Vec2> v);
constexpr Vec2 V(float x, float y) { return {x, y}; }

// The icon's distance at p in the unit square; an unknown name yields a centred disc of radius 0.3.
float IconSdf(std::string_view name, Vec2 p);
bool HasIcon(std::string_view name);
std::vector<std::string> IconNames();
Color IconPixel(std::string_view name, float u, float v);
std::vector<Color32> IconPixels(std::string_view name);

// The game's own icon for home screens, menus and the browser tab, size x size (empty for a size
// below 1). Plate: opaque inside its own plate with rounded corners, clear outside. Maskable: fills
// the square and keeps the picture inside the central circle that a launcher's mask always leaves.
// Square: fills the square with the plate's picture, for a system that rounds the corners itself
// (Apple's touch icon).
enum class AppIconShape { Plate, Maskable, Square };
std::vector<Color32> AppIconPixels(int size, AppIconShape shape);

// The city behind the battle: 144 x 312, identical on every run.
constexpr int SkylineW = 144;
constexpr int SkylineH = 312;
std::vector<Color32> SkylinePixels();

// --- Engine textures and sprites ------------------------------------------------------------

Texture* Make(const std::string& key, int w, int h, const PixelFn& f, bool point);

Texture* Dot();
Texture* Streak();
Texture* Ring();
Texture* Beam();
Texture* Square();
Texture* White();

// Cached by texture id and pixels per unit; the border is not part of the key.
Sprite* SpriteOf(Texture* t, float pixelsPerUnit, const std::array<float, 4>& border = {});
std::string SpriteKey(const Texture& t, float pixelsPerUnit);

Texture* IconTex(std::string_view name);
Sprite* Icon(std::string_view name);

// A new, uncached skyline texture (the battle view builds it once).
Texture* Skyline();

void ResetForTests();

}  // namespace TexGen
}  // namespace lumo
