/*
 * Checks the path from rect transforms to draw calls: anchors and sizes become rects, canvases
 * scale to the screen, images become quads, and quads are grouped into batches. Layout tests
 * change transforms and call UpdateLayout before reading results, because rects and positions are
 * checked as that pass leaves them. Drawing tests run a whole Frame instead and then read the
 * counts the canvas and the graphics layer kept for it.
 */
#include <gtest/gtest.h>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "UiFixture.h"

namespace lumo {
namespace {

struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect expected;  // lower-left corner and size in the parent's space (origin at its centre)
};

// GoogleTest finds this overload through the namespace of the type, so it must stay beside
// LayoutCase. It prints the case name in place of the raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RectLayout : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

// The parent is 1000 x 500 with its pivot in the centre.
TEST_P(RectLayout, PlacesTheRectFromAnchorsPivotPositionAndSize) {
    const LayoutCase& c = GetParam();
    RectTransform* parent = Box(canvas->GetNode(), "Parent", {}, {1000, 500});
    RectTransform* rt = Box(parent->GetNode(), "Child", {}, {});
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetAnchoredPosition(c.pos);
    rt->SetSizeDelta(c.size);
    canvas->UpdateLayout();
    const Rect r = rt->GetRect();
    const Vec3 at = rt->GetNode()->localPosition;
    // GetRect is relative to the node's own pivot, and localPosition places that pivot in the
    // parent, so their sum is the corner in the parent's space.
    EXPECT_NEAR(at.x + r.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(at.y + r.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
}

// For TopRightCorner the anchor is at (500, 250). The offset of -5 puts the pivot at (495, 245),
// and a 100 x 100 rect hanging from its top right corner starts at (395, 145). On a stretched axis
// the size is added to the anchored span: FullStretchInset10 is 1000 - 20 = 980 wide.
const LayoutCase layoutCases[] = {
    {"CentredPoint", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-40, -5, 100, 50}},
    {"TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 100}, {395, 145, 100, 100}},
    {"BottomLeftPivot", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {60, 70}, {-470, -210, 60, 70}},
    {"TopCentrePivotAtTop", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -80}, {200, 90}, {-100, 80, 200, 90}},
    {"FullStretchInset10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-490, -240, 980, 480}},
    {"StretchXPointY", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 100}, {-100, 40}, {-450, 80, 900, 40}},
    {"StretchWithOffCentrePivot", {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}, {-500, -250, 1000, 500}},
};

INSTANTIATE_TEST_SUITE_P(Anchors, RectLayout, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFixture, OffsetsMoveOneEdgeAndKeepTheOther) {
    RectTransform* parent = Box(canvas->GetNode(), "Parent", {}, {1000, 500});
    RectTransform* rt = Box(parent->GetNode(), "Child", {}, {});
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({14, 2});
    rt->SetOffsetMax({-14, -2});
    canvas->UpdateLayout();
    // The insets take 14 from each side and 2 from top and bottom: 1000 - 28 = 972 and 500 - 4 =
    // 496.
    EXPECT_FLOAT_EQ(rt->GetRect().width, 972);
    EXPECT_FLOAT_EQ(rt->GetRect().height, 496);
    rt->SetOffsetMin({100, 2});
    canvas->UpdateLayout();
    // Only the left edge moves: 1000 - 100 - 14 = 886, while the right edge stays at 500 - 14 =
    // 486.
    EXPECT_FLOAT_EQ(rt->GetRect().width, 886);
    EXPECT_FLOAT_EQ(rt->GetNode()->localPosition.x + rt->GetRect().x + rt->GetRect().width, 486);
}

TEST_F(UiFixture, AStretchedChildFollowsItsParentsNewSize) {
    RectTransform* parent = Box(canvas->GetNode(), "Parent", {}, {400, 400});
    RectTransform* child = Box(parent->GetNode(), "Child", {}, {});
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({-40, -40});
    RectTransform* grandchild = Box(child->GetNode(), "Grandchild", {}, {});
    // Anchored along the bottom edge, the grandchild takes its width from the child and its height
    // of 10 from its own size.
    grandchild->SetAnchors({0, 0}, {1, 0});
    grandchild->SetSizeDelta({0, 10});
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(grandchild->GetRect().width, 360);
    // Only the top of the chain changes, so one layout pass has to carry the new width down two
    // levels: 800 - 40 = 760. The child is still 360 high, which puts its bottom edge at -180.
    parent->SetSizeDelta({800, 400});
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(child->GetRect().width, 760);
    EXPECT_FLOAT_EQ(grandchild->GetRect().width, 760);
    EXPECT_FLOAT_EQ(grandchild->GetNode()->localPosition.y, -180);
}

TEST_F(UiFixture, CanvasScalesAgainstItsReferenceByTheMatchFactor) {
    struct Case {
        int w, h;
        Vec2 reference;
        float match;
        Vec2 size;
    };
    // Match 0 fits the width and match 1 the height; the other side follows the screen's aspect. A
    // 540 x 1170 screen against a width of 1080 has scale 0.5, so the canvas is 1170 / 0.5 = 2340
    // high. In the last case the scale is 1440 / 2532, making the canvas 1899 wide.
    const Case cases[] = {
        {1080, 2340, {1080, 1920}, 0, {1080, 2340}},
        {540, 1170, {1080, 1920}, 0, {1080, 2340}},
        {1170, 2532, {1170, 2532}, 1, {1170, 2532}},
        {1080, 1440, {1170, 2532}, 1, {1080 * 2532.0f / 1440, 2532}},
    };
    for (const Case& c : cases) {
        Graphics::SetScreenSize(c.w, c.h);
        canvas->referenceResolution = c.reference;
        canvas->matchWidthOrHeight = c.match;
        canvas->UpdateLayout();
        EXPECT_NEAR(canvas->Size().x, c.size.x, 0.05f) << c.w << "x" << c.h;
        EXPECT_NEAR(canvas->Size().y, c.size.y, 0.05f) << c.w << "x" << c.h;
        EXPECT_NEAR(canvas->Root()->GetRect().width, c.size.x, 0.05f);
    }
}

// 64 x 64 pixels at 100 pixels per unit with a 24-pixel border: corners of 24 canvas units.
Sprite* PlateSprite() {
    Texture* t = Texture::Create(64, 64, FilterMode::Bilinear, "plate");
    return Sprite::Create(t, {0, 0, 64, 64}, {0.5f, 0.5f}, 100, {24, 24, 24, 24});
}

TEST_F(UiFixture, NineSliceKeepsBordersAndShrinksThemInSmallRects) {
    struct Case {
        Vec2 size;
        float border;
        size_t quads;  // a centre row or column of no size is left out
    };
    // Two 24-unit borders need 48 units. In a 30-unit rect they shrink by 30 / 48 to 15 each,
    // which leaves the middle row and column empty, so 4 corner quads remain of 9.
    for (const Case& c : {Case{{300, 100}, 24, 9}, Case{{30, 30}, 15, 4}}) {
        Image* img = Picture(nullptr, "Plate", {}, c.size);
        img->SetSprite(PlateSprite());
        img->type = ImageType::Sliced;
        const Rect r = RectOf(img->GetNode())->GetRect();
        const UiMesh& m = img->Geometry(r);
        ASSERT_EQ(m.verts.size(), c.quads * 4);
        // The first quad is the lower-left corner: border x border units, UVs over 24 pixels.
        EXPECT_FLOAT_EQ(m.verts[2].x - m.verts[0].x, c.border);
        EXPECT_FLOAT_EQ(m.verts[2].y - m.verts[0].y, c.border);
        // The UVs stay the same when the border shrinks: the whole corner of the texture is
        // squeezed, not cropped.
        EXPECT_FLOAT_EQ(m.uvs[2].x, 24.0f / 64);
        // With four vertices per quad, 16 to 19 belong to the fifth quad, the middle of the 3 x 3
        // grid.
        if (c.quads == 9) {
            // The centre quad stretches.
            EXPECT_FLOAT_EQ(m.verts[16].x, r.x + c.border);
            EXPECT_FLOAT_EQ(m.verts[18].x, r.x + r.width - c.border);
        }
    }
}

TEST_F(UiFixture, GraphicsSharingTextureAndMaterialDrawInOneBatch) {
    Sprite* plate = PlateSprite();
    Texture* other = Texture::Create(4, 4, FilterMode::Bilinear, "other");
    Sprite* icon = Sprite::Create(other, {0, 0, 4, 4}, {0.5f, 0.5f}, 100);
    // Ten plates, each with an icon on top, none overlapping another plate.
    for (int i = 0; i < 10; ++i) {
        // A step of 90 with plates 80 wide leaves gaps of 10. Without overlaps the plates can be
        // drawn together and the icons after them, although the hierarchy alternates between the
        // two.
        Image* p = Picture(nullptr, "Plate", {-400.0f + 90 * static_cast<float>(i), 0}, {80, 80});
        p->SetSprite(plate);
        p->type = ImageType::Sliced;
        Picture(p->GetNode(), "Icon", {}, {40, 40})->SetSprite(icon);
    }
    Frame();
    EXPECT_EQ(canvas->GraphicCount(), 20);
    EXPECT_EQ(canvas->BatchCount(), 2);
    EXPECT_EQ(Graphics::LastFrameStats().drawCalls, 2);
    // A plate over the icons of others must draw after them: a third batch.
    Image* cover = Picture(nullptr, "Cover", {0, 0}, {1000, 40});
    cover->SetSprite(plate);
    // The cover shares the plates' texture, but it crosses the icons. Joining the first batch
    // would put it beneath them.
    Frame();
    EXPECT_EQ(canvas->BatchCount(), 3);
}

TEST_F(UiFixture, FullyFadedAndInactiveGraphicsAreNotDrawn) {
    Image* a = Picture(nullptr, "A", {}, {10, 10});
    Image* b = Picture(nullptr, "B", {100, 0}, {10, 10});
    Frame();
    EXPECT_EQ(canvas->GraphicCount(), 2);
    // Zero alpha and an inactive node each remove a graphic from the count, not just from the
    // picture.
    a->color.a = 0;
    b->GetNode()->SetActive(false);
    Frame();
    EXPECT_EQ(canvas->GraphicCount(), 0);
}

TEST_F(UiFixture, SafeAreaIsTheScreenUnlessInsetsAreSimulated) {
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 0, 1080, 1920}));
    SafeArea::SetSimulatedInsets(90, 40);
    // The first inset is taken from the top and the second from the bottom, where y starts: the
    // area begins at 40 and is 1920 - 90 - 40 = 1790 high.
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 40, 1080, 1790}));
}

}  // namespace
}  // namespace lumo
