/*
 * Checks UI layout and canvas batching by numbers, without reading pixels, on the fixture's null
 * graphics backend. The first tests set anchors, offsets or screen size, call UpdateLayout() and
 * compare the rects. The later ones look at mesh vertices and at the canvas's counts of graphics,
 * batches and rebuilt items. The rebuild tests change one thing in a small HUD, check how much was
 * redone, and then compare the batches with those of a second canvas built from scratch in the
 * same final state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "UiFixture.h"

namespace lumo {
namespace {

struct LayoutCase {
    const char* name;
    // With both anchors at one point, size is the rect's own size. Where they differ, size is
    // added to the span between them, so a negative value makes an inset.
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect expected;  // lower-left corner and size in the parent's space (origin at its centre)
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// A plain UiFixture test with a LayoutCase added; the parent rect is built anew for each case.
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
    // localPosition is where the child's pivot stands in the parent's space, and the rect is
    // measured from that pivot, so their sum is the lower-left corner. For CentredPoint the pivot
    // is at (10, 20) and the rect starts at (-50, -25), which gives (-40, -5).
    EXPECT_NEAR(at.x + r.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(at.y + r.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
}

// The parent reaches from (-500, -250) to (500, 250). TopRightCorner: the pivot is at 500 - 5 =
// 495 and 250 - 5 = 245, and taking off the size of 100 gives (395, 145). StretchXPointY: the
// width is 1000 - 100 = 900, and the bottom edge is 100 - 40 / 2 = 80. FullStretchInset10: a size
// of -20 takes 10 off each side, since the pivot is in the middle.
const LayoutCase layoutCases[] = {
    {"CentredPoint", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-40, -5, 100, 50}},
    {"TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 100}, {395, 145, 100, 100}},
    {"BottomLeftPivot", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {60, 70}, {-470, -210, 60, 70}},
    {"TopCentrePivotAtTop", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -80}, {200, 90}, {-100, 80, 200, 90}},
    {"FullStretchInset10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-490, -240, 980, 480}},
    {"StretchXPointY", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 100}, {-100, 40}, {-450, 80, 900, 40}},
    {"StretchWithOffCentrePivot", {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}, {-500, -250, 1000, 500}},
};

// The generator puts the case's name into the test's name, so names must be unique and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Anchors, RectLayout, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFixture, OffsetsMoveOneEdgeAndKeepTheOther) {
    RectTransform* parent = Box(canvas->GetNode(), "Parent", {}, {1000, 500});
    RectTransform* rt = Box(parent->GetNode(), "Child", {}, {});
    rt->SetAnchors({0, 0}, {1, 1});
    // With full-stretch anchors the offsets are distances from the parent's lower-left and
    // upper-right corners: the width is 1000 - 14 - 14 = 972 and the height 500 - 2 - 2 = 496.
    rt->SetOffsetMin({14, 2});
    rt->SetOffsetMax({-14, -2});
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(rt->GetRect().width, 972);
    EXPECT_FLOAT_EQ(rt->GetRect().height, 496);
    // Only the left inset changes: the width becomes 1000 - 100 - 14 = 886, and the right edge
    // must still be at 500 - 14 = 486.
    rt->SetOffsetMin({100, 2});
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(rt->GetRect().width, 886);
    EXPECT_FLOAT_EQ(rt->GetNode()->localPosition.x + rt->GetRect().x + rt->GetRect().width, 486);
}

TEST_F(UiFixture, AStretchedChildFollowsItsParentsNewSize) {
    RectTransform* parent = Box(canvas->GetNode(), "Parent", {}, {400, 400});
    RectTransform* child = Box(parent->GetNode(), "Child", {}, {});
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSizeDelta({-40, -40});
    RectTransform* grandchild = Box(child->GetNode(), "Grandchild", {}, {});
    // Anchored along the child's bottom edge: as wide as the child, with a height of its own.
    grandchild->SetAnchors({0, 0}, {1, 0});
    grandchild->SetSizeDelta({0, 10});
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(grandchild->GetRect().width, 360);
    // Only the topmost rect is touched, so the new width has to pass down two levels: 800 - 40 =
    // 760 for the child, and the same for the grandchild. The height stays at 400 - 40 = 360,
    // which keeps the bottom edge at -180.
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
    // Match 0 scales by width and match 1 by height; the canvas size is the screen size divided by
    // that scale. In the second case the scale is 540 / 1080 = 0.5, so 1170 pixels become 2340
    // units. In the last it is 1440 / 2532, and 1080 pixels become 1899 units.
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
    // At 300 x 100 both 24-unit borders fit and all nine quads are there. At 30 x 30 two borders
    // would need 48, so each shrinks to 15; they meet in the middle and leave just the four
    // corners.
    for (const Case& c : {Case{{300, 100}, 24, 9}, Case{{30, 30}, 15, 4}}) {
        Image* img = Picture(nullptr, "Plate", {}, c.size);
        img->SetSprite(PlateSprite());
        img->type = ImageType::Sliced;
        const Rect r = RectOf(img->GetNode())->GetRect();
        const UiMesh& m = img->Geometry(r);
        // Fatal, because the checks below index into the vertices.
        ASSERT_EQ(m.verts.size(), c.quads * 4);
        // The first quad is the lower-left corner: border x border units, UVs over 24 pixels.
        EXPECT_FLOAT_EQ(m.verts[2].x - m.verts[0].x, c.border);
        EXPECT_FLOAT_EQ(m.verts[2].y - m.verts[0].y, c.border);
        // The same for both sizes: a shrunken corner still shows its full 24 texture pixels,
        // squeezed into 15 units.
        EXPECT_FLOAT_EQ(m.uvs[2].x, 24.0f / 64);
        // Each quad has four vertices, so number 16 begins the fifth quad, the middle one of nine;
        // 16 and 18 are opposite corners.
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
        // The plates are 80 wide and 90 apart, which leaves gaps of 10. In the tree plates and
        // icons alternate, but since no icon touches another plate, all plates can be drawn first
        // and all icons after them: 20 graphics in 2 batches.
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
    // It shares the plates' texture, but joining their batch would put it below the icons it
    // crosses.
    cover->SetSprite(plate);
    Frame();
    EXPECT_EQ(canvas->BatchCount(), 3);
}

TEST_F(UiFixture, FullyFadedAndInactiveGraphicsAreNotDrawn) {
    Image* a = Picture(nullptr, "A", {}, {10, 10});
    Image* b = Picture(nullptr, "B", {100, 0}, {10, 10});
    Frame();
    EXPECT_EQ(canvas->GraphicCount(), 2);
    // One graphic goes by its alpha and the other by its inactive node; both must leave the count,
    // not merely draw nothing.
    a->color.a = 0;
    b->GetNode()->SetActive(false);
    Frame();
    EXPECT_EQ(canvas->GraphicCount(), 0);
}

TEST_F(UiFixture, SafeAreaIsTheScreenUnlessInsetsAreSimulated) {
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 0, 1080, 1920}));
    // The second inset moves the rect's start to y = 40, and both together take 130 off the
    // height: 1920 - 130 = 1790.
    SafeArea::SetSimulatedInsets(90, 40);
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 40, 1080, 1790}));
}

// A small HUD: a row of plates with icons (two textures), a score label and a fading panel.
struct Hud {
    std::vector<Image*> plates, icons;
    Label* score = nullptr;
    CanvasGroup* panel = nullptr;
};

// Takes the canvas as a parameter so that the same tree can be built on the fixture's canvas and
// on a fresh one. It makes ten graphics: four plates, four icons, the panel's image and the label.
// The panel uses the plates' sprite and overlaps none of them, so it shares their batch.
Hud BuildHud(Canvas* c, Sprite* plate, Sprite* icon) {
    Hud h;
    auto rect = [](Node* parent, const char* name, Vec2 pos, Vec2 size) {
        Node* n = Node::Create(name, parent);
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        return n;
    };
    for (int i = 0; i < 4; ++i) {
        Node* p = rect(c->GetNode(), "Plate", {-300.0f + 150 * static_cast<float>(i), 600}, {120, 120});
        h.plates.push_back(p->AddComponent<Image>());
        h.plates.back()->SetSprite(plate);
        h.icons.push_back(rect(p, "Icon", {}, {60, 60})->AddComponent<Image>());
        h.icons.back()->SetSprite(icon);
    }
    Node* panel = rect(c->GetNode(), "Panel", {0, -400}, {600, 300});
    h.panel = panel->AddComponent<CanvasGroup>();
    panel->AddComponent<Image>()->SetSprite(plate);
    h.score = rect(panel, "Score", {}, {500, 100})->AddComponent<Label>();
    h.score->text = "SCORE 100";
    h.score->fontSize = 48;
    return h;
}

struct RebuildCase {
    const char* name;
    // Run on two separate HUDs, so it must work through its argument alone and leave both in the
    // same state.
    std::function<void(Hud&)> change;
    // What the next rebuild redoes: graphics rewritten and batches refilled; -1 = all of them.
    int itemsWritten, batchesFilled;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class CanvasRebuild : public UiFixture, public ::testing::WithParamInterface<RebuildCase> {
protected:
    // The batch meshes a canvas draws, in batch order.
    static std::vector<const Mesh*> Batches(const Canvas& c) {
        std::vector<const Mesh*> out;
        // Takes the canvas node's mesh renderers in component order and stops at BatchCount(), so
        // renderers beyond the batches in use are not compared.
        for (const auto& comp : c.GetNode()->Components())
            if (comp->Is<MeshRenderer>() && static_cast<int>(out.size()) < c.BatchCount())
                out.push_back(static_cast<const MeshRenderer&>(*comp).GetMesh());
        return out;
    }
};

TEST_P(CanvasRebuild, RedoesOnlyWhatChangedAndDrawsWhatAFreshCanvasDraws) {
    const RebuildCase& c = GetParam();
    Sprite* plate = PlateSprite();
    Sprite* icon = Sprite::Create(Texture::Create(4, 4, FilterMode::Bilinear, "icon"), {0, 0, 4, 4}, {0.5f, 0.5f}, 100);
    Hud hud = BuildHud(canvas, plate, icon);
    // The first frame builds everything and the second must find nothing to do. From that
    // baseline, whatever is counted after the change was caused by it.
    Frame();
    Frame();
    ASSERT_EQ(canvas->LastRebuild().itemsWritten, 0) << "an unchanged tree rewrites nothing";
    ASSERT_EQ(canvas->LastRebuild().batchesFilled, 0);
    c.change(hud);
    Frame();
    // A copy, taken before the later Frame() runs the canvas again.
    const Canvas::Stats s = canvas->LastRebuild();
    EXPECT_EQ(s.itemsWritten, c.itemsWritten < 0 ? canvas->GraphicCount() : c.itemsWritten);
    EXPECT_EQ(s.batchesFilled, c.batchesFilled < 0 ? canvas->BatchCount() : c.batchesFilled);

    // The same tree built in its final state on a canvas of its own gives the same batches.
    Node* other = Node::Create("Fresh");
    auto* fresh = other->AddComponent<Canvas>();
    fresh->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Hud again = BuildHud(fresh, plate, icon);
    // Applied before this canvas has had a frame, so its first build already sees the final state.
    c.change(again);
    Frame();
    const auto mine = Batches(*canvas), theirs = Batches(*fresh);
    ASSERT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        SCOPED_TRACE(i);
        // Passing both ends of both ranges makes arrays of different length unequal instead of
        // reading past the shorter one.
        const auto same = [](auto a, auto b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); };
        EXPECT_TRUE(same(mine[i]->Vertices(), theirs[i]->Vertices()));
        EXPECT_TRUE(same(mine[i]->Colors(), theirs[i]->Colors()));
        EXPECT_TRUE(same(mine[i]->UVs(), theirs[i]->UVs()));
        EXPECT_TRUE(same(mine[i]->Triangles(), theirs[i]->Triangles()));
    }
}

// "SCORE 200" has as many characters as before, so one item is rewritten in place; "SCORE 1000"
// has one more, and everything is redone. Fading the panel touches its image and the label, which
// sit in two batches. The nudged icon reaches from -25 to 35 inside a plate of -60 to 60, so the
// order holds. Moved by 150, the first icon lies over the second plate: one item is rewritten, but
// all batches are refilled.
INSTANTIATE_TEST_SUITE_P(
    Ui, CanvasRebuild,
    ::testing::Values(
        RebuildCase{"Nothing", [](Hud&) {}, 0, 0},
        RebuildCase{"LabelTextOfTheSameLength", [](Hud& h) { h.score->text = "SCORE 200"; }, 1, 1},
        RebuildCase{"LabelTextLonger", [](Hud& h) { h.score->text = "SCORE 1000"; }, -1, -1},
        RebuildCase{"IconTinted", [](Hud& h) { h.icons[1]->color = {1, 0.5f, 0, 1}; }, 1, 1},
        RebuildCase{"PanelFaded", [](Hud& h) { h.panel->alpha = 0.5f; }, 2, 2},
        RebuildCase{"IconNudgedInsideItsPlate", [](Hud& h) { RectOf(h.icons[2]->GetNode())->SetAnchoredPosition({5, 0}); }, 1, 1},
        // Over the next plate it must draw after it: the draw order and the batches change.
        RebuildCase{"IconMovedOverAnotherPlate",
                    [](Hud& h) { RectOf(h.icons[0]->GetNode())->SetAnchoredPosition({150, 40}); }, 1, -1},
        RebuildCase{"PlateHidden", [](Hud& h) { h.plates[3]->GetNode()->SetActive(false); }, -1, -1},
        // Every plate and icon now stands where another of its kind was; the label's batch stays.
        RebuildCase{"PlatesReordered", [](Hud& h) { h.plates[3]->GetNode()->SetAsFirstSibling(); }, 8, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo
