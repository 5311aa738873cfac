/*
 * Checks the textures, icons and sprites that are drawn by code instead of loaded. Functions such
 * as DotPixel and IconPixel give a colour for a point (u, v) in the unit square, Pixels samples
 * them into bytes, and Make wraps the result in a texture cached by key. SpriteOf keeps a second
 * cache on top, keyed by texture and scale. Most tests look at one of these layers directly;
 * others destroy a cached object to see that the cache notices. The skyline and the app icon are
 * built outside these caches and are tested for repeatable pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/core/Asset.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "view/TexGen.h"

namespace lumo {
namespace {

// The caches are static and outlive a test, so they are emptied before it, and again afterwards
// before the textures they point to are destroyed.
class TexGenTest : public ::testing::Test {
protected:
    void SetUp() override { TexGen::ResetForTests(); }
    void TearDown() override {
        TexGen::ResetForTests();
        Asset::DestroyAllForTests();
    }
};

// Pixels are stored row by row from the bottom, so (x, y) is at y * w + x.
uint8_t AlphaAt(const std::vector<Color32>& px, int w, int x, int y) { return px[static_cast<size_t>(y * w + x)].a; }

TEST_F(TexGenTest, ShapesHaveTheirKeysSizesAndFilter) {
    struct Case { Texture* (*get)(); const char* key; int w, h; };
    const Case cases[] = {
        {TexGen::Dot, "dot", 64, 64},      {TexGen::Streak, "streak", 32, 64}, {TexGen::Ring, "ring", 128, 128},
        {TexGen::Beam, "beam", 4, 64},     {TexGen::Square, "square", 16, 16}, {TexGen::White, "white", 4, 4},
    };
    for (const Case& c : cases) {
        Texture* t = c.get();
        ASSERT_NE(t, nullptr) << c.key;
        EXPECT_EQ(t->Width(), c.w) << c.key;
        EXPECT_EQ(t->Height(), c.h) << c.key;
        EXPECT_EQ(t->Filter(), FilterMode::Bilinear) << c.key;
        EXPECT_EQ(c.get(), t) << c.key << " is cached";
        // The shape lives in the alpha alone. The colour stays white even where alpha is 0, so
        // filtering between a clear and a solid texel brings in no dark fringe.
        for (const Color32& p : t->Pixels()) {
            ASSERT_EQ(p.r, 255) << c.key;
            ASSERT_EQ(p.g, 255) << c.key;
            ASSERT_EQ(p.b, 255) << c.key;
        }
    }
}

TEST_F(TexGenTest, ShapeAlphaProfiles) {
    EXPECT_NEAR(TexGen::DotPixel(0.5f, 0.5f).a, 1, 1e-6);
    EXPECT_EQ(TexGen::DotPixel(0.5f, 1.0f).a, 0) << "the glow ends at half the edge";
    // The distance is measured in half edges: u = 0.75 is 0.25 from the centre, so r = 0.5, and
    // the glow there is (1 - 0.5)^2 = 0.25.
    EXPECT_NEAR(TexGen::DotPixel(0.75f, 0.5f).a, 0.25f, 1e-6);
    EXPECT_NEAR(TexGen::RingPixel(0.5f + 0.43f, 0.5f).a, 1, 1e-4) << "rim at r = 0.86";
    EXPECT_NEAR(TexGen::RingPixel(0.5f + 0.3f, 0.5f).a, 0.12f, 1e-4) << "faint band at r = 0.6";
    // A solid border around a fainter inside, which has alpha 0.45.
    EXPECT_EQ(TexGen::SquarePixel(0.05f, 0.5f).a, 1);
    EXPECT_EQ(TexGen::SquarePixel(0.5f, 0.5f).a, 0.45f);
    EXPECT_EQ(TexGen::BeamPixel(0.1f, 0.5f).a, 1);
    EXPECT_EQ(TexGen::BeamPixel(0.9f, 0.5f).a, 1) << "constant along u";
    EXPECT_EQ(TexGen::StreakPixel(0.5f, 0.5f).a, 1);
    EXPECT_EQ(TexGen::StreakPixel(0.0f, 0.0f).a, 0);
}

TEST_F(TexGenTest, RingOverlapSaturatesInsteadOfWrapping) {
    // Where rim and band meet the sum exceeds 1; the stored byte must stay at 255.
    const float r = 0.78f;
    const Color c = TexGen::RingPixel(0.5f + r / 2, 0.5f);
    ASSERT_GT(c.a, 0.0f);
    // A 1 by 1 image with a fixed alpha of 1.3 tests the conversion by itself. 1.3 * 255 is about
    // 331, which would wrap to 75 in a byte if it were not clamped first.
    const auto px = TexGen::Pixels(1, 1, [](float, float) { return Color{1, 1, 1, 1.3f}; });
    EXPECT_EQ(px[0].a, 255);
}

TEST_F(TexGenTest, PixelsSampleCentresWithRowZeroAtTheBottom) {
    // Colours carry the coordinates, red for u and green for v, so the bytes tell where each pixel
    // was sampled. Two pixels per edge put the centres at 0.25 and 0.75. The expected 64 also
    // shows rounding to nearest, where truncation would give 63.
    const auto px = TexGen::Pixels(2, 2, [](float u, float v) { return Color{u, v, 0, 1}; });
    ASSERT_EQ(px.size(), 4u);
    EXPECT_EQ(px[0].r, 64);   // 0.25 * 255 = 63.75
    EXPECT_EQ(px[0].g, 64);
    EXPECT_EQ(px[1].r, 191);  // 0.75 * 255 = 191.25
    EXPECT_EQ(px[2].g, 191);  // row 1 is the top row
}

TEST_F(TexGenTest, DestroyedTextureIsGeneratedAgain) {
    Texture* first = TexGen::Dot();
    // The id is read while the texture is alive. Ids are compared instead of pointers because the
    // new texture may get the old one's address.
    const int id = first->InstanceId();
    Asset::Destroy(first);
    Texture* second = TexGen::Dot();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Asset::IsAlive(second));
    EXPECT_NE(second->InstanceId(), id);
}

TEST_F(TexGenTest, MakeHonoursPointFilteringAndKeys) {
    int calls = 0;
    auto f = [&calls](float, float) {
        calls++;
        return Color{1, 1, 1, 1};
    };
    Texture* t = TexGen::Make("custom", 3, 2, f, true);
    EXPECT_EQ(t->Filter(), FilterMode::Point);
    // One call per pixel, 3 * 2 = 6, so the counter shows whether the second Make drew anything.
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(TexGen::Make("custom", 3, 2, f, true), t);
    EXPECT_EQ(calls, 6) << "served from the cache";
}

TEST_F(TexGenTest, UnknownIconIsACentredDiscCachedUnderItsName) {
    Texture* t = TexGen::IconTex("NoSuchIcon");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Name(), "icon_NoSuchIcon");
    EXPECT_EQ(TexGen::IconTex("NoSuchIcon"), t);
    // A null function is fine here because the key is found first and nothing is drawn. It also
    // proves that icons share the cache of Make under the prefix "icon_".
    EXPECT_EQ(TexGen::Make("icon_NoSuchIcon", 1, 1, nullptr, false), t);
    // The disc has radius 0.3. Points 0.02 to either side are fully in or out, and the point on
    // the outline itself is half covered.
    for (float r : {0.0f, 0.1f, 0.28f}) EXPECT_EQ(TexGen::IconPixel("NoSuchIcon", 0.5f + r, 0.5f).a, 1) << r;
    for (float r : {0.32f, 0.45f}) EXPECT_EQ(TexGen::IconPixel("NoSuchIcon", 0.5f + r, 0.5f).a, 0) << r;
    EXPECT_NEAR(TexGen::IconPixel("NoSuchIcon", 0.8f, 0.5f).a, 0.5f, 1e-3) << "edge centred on the outline";
}

TEST_F(TexGenTest, EveryIconHasAShapeOfItsOwn) {
    const auto names = TexGen::IconNames();
    ASSERT_EQ(names.size(), 24u);
    const auto disc = TexGen::IconPixels("NoSuchIcon");
    for (const std::string& n : names) {
        EXPECT_TRUE(TexGen::HasIcon(n));
        const auto px = TexGen::IconPixels(n);
        ASSERT_EQ(px.size(), 128u * 128u);
        int solid = 0;
        // Solid pixels alone are counted, leaving out the soft edges. The limits of 4 % and 60 %
        // reject an icon that is nearly empty or nearly full.
        for (const Color32& p : px) solid += p.a == 255;
        const float cover = static_cast<float>(solid) / static_cast<float>(px.size());
        EXPECT_GT(cover, 0.04f) << n;
        EXPECT_LT(cover, 0.6f) << n;
        EXPECT_EQ(AlphaAt(px, 128, 0, 0), 0) << n << ": corners stay clear";
        EXPECT_EQ(AlphaAt(px, 128, 127, 127), 0) << n;
        // The fallback disc covers about 28 % and would pass the limits above, so this comparison
        // is what catches a listed name that has no drawing of its own.
        EXPECT_NE(px, disc) << n;
    }
}

TEST_F(TexGenTest, IconsInsideOutsideSpotChecks) {
    struct Case { const char* name; float u, v; bool inside; };
    // The points keep clear of the outlines, where the soft edge gives values between 0 and 1;
    // this allows the exact comparison below. Several are gaps inside a shape, such as the space
    // between the two bars of "Pause" at u = 0.5.
    const Case cases[] = {
        {"Pause", 0.36f, 0.5f, true},  {"Pause", 0.5f, 0.5f, false},
        {"Star", 0.5f, 0.5f, true},    {"Star", 0.5f, 0.9f, true},    {"Star", 0.2f, 0.9f, false},
        {"Coin", 0.5f, 0.5f, true},    {"Coin", 0.5f, 0.14f, true},   {"Coin", 0.3f, 0.5f, false},
        {"Shield", 0.5f, 0.56f, true}, {"Shield", 0.5f, 0.3f, false}, {"Shield", 0.5f, 0.88f, true},
        {"Emp", 0.5f, 0.5f, true},     {"Emp", 0.5f, 0.8f, false},    {"Emp", 0.5f, 0.88f, true},
        {"Gift", 0.5f, 0.34f, false},  {"Gift", 0.3f, 0.34f, true},
        {"Wrench", 0.72f, 0.6f, true}, {"Wrench", 0.8f, 0.8f, false},
        {"Plasma", 0.9f, 0.5f, true},  {"Plasma", 0.5f, 0.8f, false},
        {"Freeze", 0.5f, 0.9f, true},  {"Freeze", 0.62f, 0.5f, false},
        {"Lightning", 0.46f, 0.5f, true}, {"Lightning", 0.8f, 0.2f, false},
    };
    for (const Case& c : cases) {
        const float a = TexGen::IconPixel(c.name, c.u, c.v).a;
        EXPECT_EQ(a, c.inside ? 1.0f : 0.0f) << c.name << " at " << c.u << "," << c.v;
    }
}

TEST_F(TexGenTest, DistanceHelpers) {
    using TexGen::V;
    // Distances are negative inside and positive outside. The point (3, 4) is 5 from the centre,
    // less the radius of 1.
    EXPECT_FLOAT_EQ(TexGen::Circle(V(3, 4), V(0, 0), 1), 4);
    // The point is 1 above the segment, and the half width of 0.25 is taken off.
    EXPECT_FLOAT_EQ(TexGen::Seg(V(0.5f, 1), V(0, 0), V(1, 0), 0.25f), 0.75f);
    EXPECT_FLOAT_EQ(TexGen::Seg(V(2, 0), V(0, 0), V(1, 0), 0), 1) << "beyond the end the cap counts";
    // With equal ends, projecting onto the segment would divide zero by zero, so this case needs
    // handling of its own.
    EXPECT_FLOAT_EQ(TexGen::Seg(V(0, 2), V(1, 1), V(1, 1), 0), std::sqrt(2.0f)) << "zero length is a disc";
    const std::array<Vec2, 4> square{V(0, 0), V(1, 0), V(1, 1), V(0, 1)};
    // The nearest edge is the bottom one, 0.25 away, and the sign is negative because the point is
    // inside.
    EXPECT_FLOAT_EQ(TexGen::Poly(V(0.5f, 0.25f), square), -0.25f);
    EXPECT_FLOAT_EQ(TexGen::Poly(V(2, 0.5f), square), 1);
    // A self-crossing bow tie: the even-odd rule leaves the crossing region as it is drawn.
    const std::array<Vec2, 4> bow{V(0, 0), V(1, 1), V(1, 0), V(0, 1)};
    // The bow's two lobes lie left and right and meet at (0.5, 0.5). The first point is in the
    // left lobe, the second in the open notch above the crossing.
    EXPECT_LT(TexGen::Poly(V(0.1f, 0.5f), bow), 0);
    EXPECT_GT(TexGen::Poly(V(0.5f, 0.9f), bow), 0);
    EXPECT_GT(TexGen::Poly(V(0.5f, 0.5f), std::span<const Vec2>()), 0) << "no polygon, nothing inside";
}

TEST_F(TexGenTest, SpriteOfIsCachedByTextureAndPixelsPerUnitOnly) {
    Texture* t = TexGen::Ring();
    Sprite* a = TexGen::SpriteOf(t, 64, {1, 2, 3, 4});
    ASSERT_NE(a, nullptr);
    // The first caller's border stays in force: a later request with another border gets the
    // existing sprite unchanged. Code that needs two borders on one texture must use different
    // scales.
    EXPECT_EQ(TexGen::SpriteOf(t, 64, {9, 9, 9, 9}), a) << "the border is not part of the key";
    EXPECT_EQ(a->Border(), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_NE(TexGen::SpriteOf(t, 32), a);
    EXPECT_NE(TexGen::SpriteOf(TexGen::Dot(), 64), a);
    EXPECT_EQ(a->Pivot(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(a->TextureRect(), (Rect{0, 0, 128, 128}));
    EXPECT_EQ(TexGen::SpriteKey(*t, 64), std::to_string(t->InstanceId()) + ":64");
    // The scale is written in its shortest form. Printing 0.1f with more digits would show its
    // binary error, and a fixed number of decimals would make 64 into "64.000000".
    EXPECT_EQ(TexGen::SpriteKey(*t, 0.1f), std::to_string(t->InstanceId()) + ":0.1");
    EXPECT_EQ(TexGen::SpriteKey(*t, 2.5f), std::to_string(t->InstanceId()) + ":2.5");
}

TEST_F(TexGenTest, NonPositivePixelsPerUnitMakesOneWorldUnit) {
    for (float ppu : {0.0f, -5.0f}) {
        // The streak is 32 by 64 pixels. A scale of zero or less is replaced by the texture's
        // width, 32 pixels per unit, which makes the sprite 1 unit wide and 2 high.
        Sprite* s = TexGen::SpriteOf(TexGen::Streak(), ppu);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->Size().x, 1) << ppu;
        EXPECT_FLOAT_EQ(s->Size().y, 2) << ppu;
    }
    // An icon is 128 pixels wide, so a width of 1 shows that icons use the same rule.
    Sprite* icon = TexGen::Icon("Star");
    EXPECT_FLOAT_EQ(icon->Size().x, 1);
    EXPECT_EQ(TexGen::Icon("Star"), icon);
    EXPECT_EQ(icon->GetTexture(), TexGen::IconTex("Star"));
}

TEST_F(TexGenTest, SpriteOfNoTextureIsRefused) { EXPECT_EQ(TexGen::SpriteOf(nullptr, 10), nullptr); }

TEST_F(TexGenTest, SpriteOfADestroyedTextureIsMadeAgainForItsReplacement) {
    Texture* first = TexGen::White();
    Sprite* s = TexGen::SpriteOf(first, 10);
    Asset::Destroy(first);
    Texture* second = TexGen::White();
    // The key contains the texture's instance id. The replacement has a new id, so the old sprite
    // is not found even though its entry had the same scale.
    Sprite* again = TexGen::SpriteOf(second, 10);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTexture(), second);
    EXPECT_TRUE(Asset::IsAlive(s)) << "the old sprite is not destroyed, only no longer served";
}

TEST_F(TexGenTest, SkylineIsTheSameCityEveryRun) {
    const auto a = TexGen::SkylinePixels();
    const auto b = TexGen::SkylinePixels();
    ASSERT_EQ(a.size(), 144u * 312u);
    EXPECT_EQ(a, b);
    // Above the tallest building (77 rows) the sky alone shows: magenta low, navy from row 130 up.
    const Color32 navy = Color{0.015f, 0.02f, 0.06f, 1}.ToBytes();
    // Column 0 is enough because the sky changes with height alone at these rows. They run from
    // 130 to 310, the last just below the top edge at 312.
    for (int y = 130; y < 312; y += 30) EXPECT_EQ(a[static_cast<size_t>(y * 144)], navy) << y;
    // Row 80 is above the roofs but below the start of plain navy, so the glow must still add red
    // here.
    const Color32 low = a[static_cast<size_t>(80 * 144 + 5)];
    EXPECT_GT(low.r, navy.r);
    EXPECT_EQ(low.a, 255);
    // Every building is at least 22 rows tall and has lit windows (alpha 0.7) on rows 2, 6, 10, ...
    const uint8_t windowAlpha = Color{0, 0, 0, 0.7f}.ToBytes().a;
    int windows = 0;
    // The lowest 22 rows are covered by buildings in all columns that have one, whatever their
    // height, so windows must turn up in this strip.
    for (int y = 0; y < 22; y++) {
        for (int x = 0; x < 144; x++) windows += a[static_cast<size_t>(y * 144 + x)].a == windowAlpha;
    }
    EXPECT_GT(windows, 20);
}

struct AppIconCase {
    int size;
    TexGen::AppIconShape shape;
};
// The test library finds this by the argument's namespace and prints "192 maskable" for a failing
// case instead of raw bytes.
void PrintTo(const AppIconCase& c, std::ostream* os) {
    *os << c.size << (c.shape == TexGen::AppIconShape::Plate ? " plate" : c.shape == TexGen::AppIconShape::Maskable ? " maskable" : " square");
}

// Runs one check over pairs of size and shape; the list is at the end of the suite.
class AppIconTest : public ::testing::TestWithParam<AppIconCase> {};

// What a launcher does with the icon: a plate is shown as it is, so it is opaque and its corners
// clear; a square one has its corners rounded by the system, so it is opaque everywhere; a
// maskable one is cut to any shape down to the central circle of radius 0.4, so it is opaque
// everywhere and shows nothing bright outside that circle.
TEST_P(AppIconTest, FitsWhatTheLauncherCutsAway) {
    const AppIconCase c = GetParam();
    const int size = c.size;
    const auto px = TexGen::AppIconPixels(size, c.shape);
    ASSERT_EQ(px.size(), static_cast<size_t>(size * size));
    const auto at = [&px, size](int x, int y) { return px[static_cast<size_t>(y * size + x)]; };
    EXPECT_EQ(at(size / 2, size / 2).a, 255);
    if (c.shape == TexGen::AppIconShape::Plate) {
        // At 16 pixels the rounded corner is three pixels wide: its corner pixel is all but clear.
        EXPECT_LT(at(0, 0).a, 8);
        EXPECT_LT(at(size - 1, size - 1).a, 8);
        // A plate has clear corners, so the opacity test of every pixel below does not apply to
        // it.
        return;
    }
    int brightOutside = 0, brightInside = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Color32 p = at(x, y);
            ASSERT_EQ(p.a, 255) << x << "," << y;
            // The distance from the centre is a fraction of the edge, taken at pixel centres, so
            // one limit serves all sizes.
            const float r = (TexGen::V((x + 0.5f) / size, (y + 0.5f) / size) - TexGen::V(0.5f, 0.5f)).Magnitude();
            // One strong channel is enough to count as bright. The radius of 0.41 leaves a margin
            // of 0.01 beyond the promised circle for soft edges, about two pixels at size 192.
            const bool bright = std::max({p.r, p.g, p.b}) > 160;
            (r > 0.41f ? brightOutside : brightInside) += bright;
        }
    }
    // A square icon may have bright parts further out, since just its corners are rounded off.
    if (c.shape == TexGen::AppIconShape::Maskable) {
        EXPECT_EQ(brightOutside, 0);
    }
    // At least a twentieth of the picture must be bright, 1843 pixels at size 192. Without this a
    // plain dark square would pass.
    EXPECT_GT(brightInside, size * size / 20);
}

using Shape = TexGen::AppIconShape;
// The plate covers sizes from 16 to 512, because its rounded corner is the part that suffers when
// pixels are few.
INSTANTIATE_TEST_SUITE_P(Sizes, AppIconTest,
                         ::testing::Values(AppIconCase{16, Shape::Plate}, AppIconCase{48, Shape::Plate},
                                           AppIconCase{192, Shape::Plate}, AppIconCase{512, Shape::Plate},
                                           AppIconCase{192, Shape::Maskable}, AppIconCase{512, Shape::Maskable},
                                           AppIconCase{180, Shape::Square}));

// Comparing the shapes with each other shows that the parameter really changes the picture. A size
// of 0 gives an empty list instead of failing.
TEST(AppIcon, IsTheSamePictureEveryRunAndNothingBelowOnePixel) {
    EXPECT_EQ(TexGen::AppIconPixels(64, Shape::Plate), TexGen::AppIconPixels(64, Shape::Plate));
    EXPECT_NE(TexGen::AppIconPixels(64, Shape::Plate), TexGen::AppIconPixels(64, Shape::Maskable));
    EXPECT_NE(TexGen::AppIconPixels(64, Shape::Maskable), TexGen::AppIconPixels(64, Shape::Square));
    EXPECT_TRUE(TexGen::AppIconPixels(0, Shape::Plate).empty());
}

// Unlike the textures made through Make, the skyline is not cached: two calls give two textures
// with equal pixels, so callers should keep the one they get.
TEST_F(TexGenTest, SkylineTextureIsNewEachCall) {
    Texture* a = TexGen::Skyline();
    Texture* b = TexGen::Skyline();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Width(), 144);
    EXPECT_EQ(a->Height(), 312);
    EXPECT_TRUE(std::equal(a->Pixels().begin(), a->Pixels().end(), b->Pixels().begin()));
}

}  // namespace
}  // namespace lumo
