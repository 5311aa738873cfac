/*
 * Checks the building blocks that screens are made of. The palette, number and sprite helpers are
 * plain functions tested against expected values; the widget tests build nodes on the fixture's
 * canvas and then read their components or run frames with pointer events. A tap is a frame with
 * Down followed by a frame with Up at the same point. Tap positions are measured from the centre
 * of the canvas, which spans 1080 by 1920 units.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UiFixture.h"
#include "engine/gfx/Graphics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/PressFeedback.h"
#include "ui/Ui.h"

namespace lumo {
namespace {

class UiKit : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Ui::Stop();
        // Leaves the three other entries empty and sets the sound callback. It captures this, so
        // it must not be called once the fixture is gone. The view is copied into a string because
        // its characters may not outlive the call.
        Ui::SetArt({nullptr, nullptr, nullptr, [this](std::string_view s) { sounds.emplace_back(s); }});
        canvas->GetNode()->SetLayer(Ui::Layer);
    }
    void TearDown() override {
        UiFixture::TearDown();
        Ui::Stop();
    }
    std::vector<std::string> sounds;
};

// Six hex digits in either case, with or without a #, give an opaque colour: E5 is 229, so green
// is 229 / 255. A bad digit or a wrong length gives zero in all four channels, alpha included,
// rather than a partly read colour.
TEST(UiPalette, HexParsesSixDigitsOrGivesTransparentBlack) {
    struct Case {
        const char* in;
        Color out;
    };
    const Case cases[] = {
        {"00E5FF", {0, 229 / 255.0f, 1, 1}},
        {"#FF2244", {1, 34 / 255.0f, 68 / 255.0f, 1}},
        {"ffc800", {1, 200 / 255.0f, 0, 1}},
        {"GGHHII", {0, 0, 0, 0}},
        {"12345", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ui::Hex(c.in), c.out) << c.in;
    EXPECT_EQ(Ui::Bg, Ui::Hex("05060F"));
    EXPECT_EQ(Ui::A(Ui::Cyan, 0.3f).a, 0.3f);
}

TEST(UiPalette, NumWritesCommaThousandsWhateverTheSign) {
    struct Case {
        int64_t v;
        const char* out;
    };
    // -999 needs no comma because the sign is not counted as a digit, while -1200 does. INT64_MIN
    // is here because its positive counterpart does not fit in int64_t, so plainly negating the
    // value would overflow.
    const Case cases[] = {{0, "0"},         {999, "999"},           {1000, "1,000"},
                          {1234567, "1,234,567"}, {-1200, "-1,200"}, {-999, "-999"},
                          {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const Case& c : cases) EXPECT_EQ(Ui::Num(c.v), c.out);
}

TEST(UiPalette, ChamferedSpriteCutsTwoCornersAndTheOutlineIsARing) {
    const auto solid = Ui::CutPixels(false);
    const auto ring = Ui::CutPixels(true);
    auto at = [](const std::vector<Color32>& p, int x, int y) { return p[static_cast<size_t>(y * 64 + x)]; };
    EXPECT_EQ(at(solid, 63, 0).a, 0) << "bottom-right corner cut";
    EXPECT_EQ(at(solid, 0, 63).a, 0) << "top-left corner cut";
    EXPECT_EQ(at(solid, 32, 32).a, 255);
    EXPECT_EQ(at(solid, 0, 0).a, 128) << "the square corners keep half a pixel of edge";
    EXPECT_EQ(at(solid, 63, 63).a, 128);
    EXPECT_EQ(at(ring, 32, 32).a, 0);
    EXPECT_EQ(at(ring, 32, 1).a, 255) << "the ring runs along the edges";
    EXPECT_EQ(at(ring, 52, 9).a, 255) << "and along the cuts";
    EXPECT_EQ(at(solid, 32, 32).r, 255);
}

TEST_F(UiKit, TheDisplayFontIsLoadedByItsResourceNameAndKnowsItsCharacters) {
    ASSERT_NE(Ui::Font(), nullptr);
    EXPECT_EQ(Ui::Font(), SdfFont::Default()) << "the resource is the display font: one atlas for all labels";
    EXPECT_TRUE(Ui::FontHasAll("SOUND  ON"));
    // The literal is split before ais because a hex escape takes in as many hex digits as follow:
    // the a would join \xA7 and make it too large for a char.
    EXPECT_TRUE(Ui::FontHasAll("Fran\xC3\xA7" "ais \xE2\x80\xA6"));
    EXPECT_FALSE(Ui::FontHasAll("\xE4\xB8\xAD\xE6\x96\x87"));
    Label* l = Ui::Text(canvas, "x", 40, {1, 1, 1, 1}, TextAnchor::MiddleCenter);
    EXPECT_EQ(l->font, Ui::Font());
}

TEST_F(UiKit, StarsShowGotBrightAndTheRestDim) {
    struct Case {
        int got;
        int bright;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{7, 3}}) {
        RectTransform* row = Ui::Stars(canvas, c.got, 44);
        ASSERT_EQ(row->GetNode()->ChildCount(), 3);
        int bright = 0;
        for (int i = 0; i < 3; ++i) {
            Node* star = row->GetNode()->Child(i);
            EXPECT_EQ(star->Name(), "Star");
            // With size 44 the step is 44 * 1.15 = 50.6, so the stars stand at -50.6, 0 and 50.6,
            // with the middle one on the row's own anchor.
            EXPECT_NEAR(RectOf(star)->AnchoredPosition().x, static_cast<float>(i - 1) * 44 * 1.15f, 1e-3f);
            const Color col = star->GetComponent<Image>()->color;
            if (col == Ui::Yellow) ++bright;
            else EXPECT_EQ(col, Ui::A(Ui::Muted, 0.35f));
        }
        EXPECT_EQ(bright, c.bright) << c.got;
    }
}

TEST_F(UiKit, ButtonIsANamedPlateWithAnAutoSizedLabel) {
    int clicks = 0;
    Button* b = Ui::Button(canvas, "RESUME", Ui::Cyan, [&] { ++clicks; }, 56, false);
    Ui::Place(b, {0.5f, 0.5f}, {0, 0}, {460, 130});
    EXPECT_EQ(b->GetNode()->Name(), "Btn RESUME");
    ASSERT_NE(b->GetNode()->Find("Frame"), nullptr);
    Label* l = Ui::Label(b);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text, "RESUME");
    EXPECT_TRUE(l->autoSize);
    EXPECT_EQ(l->fontSizeMin, 20);
    EXPECT_EQ(l->fontSizeMax, 56);
    EXPECT_EQ(l->margins, (Label::Margins{14, 2, 14, 2}));
    EXPECT_TRUE(l->bold && l->italic);
    EXPECT_EQ(l->characterSpacing, 4);
    EXPECT_EQ(l->color, Ui::Towards(Ui::Cyan, {1, 1, 1, 1}, 0.35f, true));
    EXPECT_TRUE(b->GetNode()->GetComponent<Image>()->raycastTarget);
    // Solid buttons: the accent at 40 % and a white label.
    Button* solid = Ui::Button(canvas, "JACK IN", Ui::Magenta, nullptr, 84, true);
    // The other two buttons stand 400 above and below the centre so that the tap further down
    // meets the first one alone: this one's lower edge is at 400 - 85 = 315, the first one's top
    // at 65.
    Ui::Place(solid, {0.5f, 0.5f}, {0, 400}, {640, 170});
    const Color fill = solid->GetNode()->GetComponent<Image>()->color;
    EXPECT_NEAR(fill.r, Ui::Magenta.r * 0.4f, 1e-6f);
    EXPECT_NEAR(fill.a, 0.96f, 1e-6f);
    EXPECT_EQ(Ui::Label(solid)->color, (Color{1, 1, 1, 1}));
    // No label: no text child.
    Button* bare = Ui::Button(canvas, "", Ui::Cyan, nullptr, 46, false);
    Ui::Place(bare, {0.5f, 0.5f}, {0, -400}, {120, 150});
    EXPECT_EQ(Ui::Label(bare), nullptr);
    // A label under an inactive child is still found.
    Ui::Label(b)->GetNode()->SetActive(false);
    EXPECT_EQ(Ui::Label(b), l);

    Frame({{0, PointerPhase::Down, Screen({0, 0})}});
    Frame({{0, PointerPhase::Up, Screen({0, 0})}});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"click"});
}

TEST_F(UiKit, EnabledLookOnlyFadesTheButton) {
    int clicks = 0;
    Button* b = Ui::Button(canvas, "NEXT", Ui::Cyan, [&] { ++clicks; }, 46, false);
    // Changes the alpha of the button's CanvasGroup and leaves input as it was. A caller that
    // wants taps refused must clear interactable as well.
    Ui::SetEnabledLook(b, false);
    EXPECT_FLOAT_EQ(b->GetNode()->GetComponent<CanvasGroup>()->alpha, 0.4f);
    Frame({{0, PointerPhase::Down, Screen({0, 0})}});
    Frame({{0, PointerPhase::Up, Screen({0, 0})}});
    EXPECT_EQ(clicks, 1) << "a dim button still reacts";
    Ui::SetEnabledLook(b, true);
    EXPECT_FLOAT_EQ(b->GetNode()->GetComponent<CanvasGroup>()->alpha, 1);
    b->interactable = false;
    Frame({{0, PointerPhase::Down, Screen({0, 0})}});
    Frame({{0, PointerPhase::Up, Screen({0, 0})}});
    EXPECT_EQ(clicks, 1) << "not interactable is a different thing";
}

TEST_F(UiKit, PressFeedbackAnimatesWhileTimeScaleIsZero) {
    Button* b = Ui::Button(canvas, "PAUSE", Ui::Cyan, nullptr, 46, false);
    Time::SetTimeScale(0);
    Frame({{0, PointerPhase::Down, Screen({0, 0})}});
    // Five more frames at 1/60 s are enough for the press to reach its full depth, seven for the
    // release. Since scaled time stands still, the tween must run on unscaled time.
    Frames(5);
    EXPECT_NEAR(b->GetNode()->localScale.x, PressFeedback::PressedScale, 1e-4f);
    Frame({{0, PointerPhase::Up, Screen({0, 0})}});
    Frames(7);
    EXPECT_NEAR(b->GetNode()->localScale.x, 1, 1e-4f);
    EXPECT_EQ(Tweens::ActiveTweens(), 0);
}

TEST_F(UiKit, PlateTintsThePanelTowardsTheAccent) {
    RectTransform* p = Ui::Plate(canvas, "Wallet", Ui::Gold, 0.8f);
    const Color fill = p->GetNode()->GetComponent<Image>()->color;
    EXPECT_NEAR(fill.r, Ui::Panel.r + (Ui::Gold.r - Ui::Panel.r) * 0.08f, 1e-6f);
    EXPECT_FLOAT_EQ(fill.a, 0.8f);
    Node* frame = p->GetNode()->Find("Frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetComponent<Image>()->color, Ui::Gold);
    EXPECT_EQ(frame->GetComponent<Image>()->type, ImageType::Sliced);
    EXPECT_EQ(RectOf(frame)->AnchorMax(), (Vec2{1, 1}));
}

TEST_F(UiKit, FitSafeAreaAnchorsToTheSafePart) {
    SafeArea::SetSimulatedInsets(192, 96);
    RectTransform* rt = Ui::Rect("Safe", canvas);
    Ui::FitSafeArea(rt);
    // Insets are turned into fractions of the 1920 high screen: 96 / 1920 = 0.05 at the bottom and
    // 1 - 192 / 1920 = 0.9 at the top. With offsets of zero the anchors alone set the rect.
    EXPECT_NEAR(rt->AnchorMin().y, 96.0f / 1920, 1e-6f);
    EXPECT_NEAR(rt->AnchorMax().y, 1 - 192.0f / 1920, 1e-6f);
    EXPECT_EQ(rt->OffsetMin(), (Vec2{0, 0}));
    EXPECT_EQ(rt->OffsetMax(), (Vec2{0, 0}));
}

// A bled child of a fitted rect covers the whole screen again, with or without insets.
TEST_F(UiKit, BleedSafeAreaCoversTheScreenFromAFittedParent) {
    struct Case {
        float top, bottom, left, right;
    };
    for (const Case c : {Case{0, 0, 0, 0}, Case{192, 96, 30, 10}}) {
        SafeArea::SetSimulatedInsets(c.top, c.bottom, c.left, c.right);
        RectTransform* safe = Ui::Rect("Safe", canvas);
        Ui::FitSafeArea(safe);
        RectTransform* back = Ui::Rect("Back", safe);
        Ui::BleedSafeArea(back);
        // No frame runs here, so the layout has to be brought up to date by hand before GetRect
        // and the matrices are read.
        canvas->UpdateLayout();
        const lumo::Rect r = back->GetRect();
        // Taking the corners through world space and back into the canvas removes the canvas's own
        // scale and place, so they can be compared with half of 1080 by 1920.
        const Matrix4 toCanvas = canvas->GetNode()->WorldMatrix().Inverse() * back->GetNode()->WorldMatrix();
        const Vec3 lo = toCanvas.MultiplyPoint({r.x, r.y, 0}), hi = toCanvas.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
        EXPECT_NEAR(lo.x, -540, 0.01f) << c.top;
        EXPECT_NEAR(lo.y, -960, 0.01f) << c.top;
        EXPECT_NEAR(hi.x, 540, 0.01f) << c.top;
        EXPECT_NEAR(hi.y, 960, 0.01f) << c.top;
    }
}

// A small button catches taps a finger's width around it; the look stays as placed.
TEST_F(UiKit, GrowHitAreaWidensWhereASmallButtonIsHit) {
    int clicks = 0;
    Button* b = Ui::Button(canvas, "", Ui::Cyan, [&] { ++clicks; }, 46, false);
    // Half of 84 is 42, so the taps at 55 and 58 miss the plate itself. The last tap lies 4 beyond
    // half of MinTouch, where the button must not react.
    Ui::Place(b, {0.5f, 0.5f}, {0, 0}, {84, 84});
    Ui::GrowHitArea(b);
    const auto tap = [&](Vec2 at) {
        Frame({{0, PointerPhase::Down, Screen(at)}});
        Frame({{0, PointerPhase::Up, Screen(at)}});
    };
    tap({55, 0});  // outside the plate, inside the hit area
    tap({0, -58});
    EXPECT_EQ(clicks, 2);
    tap({Ui::MinTouch / 2 + 4, 0});
    EXPECT_EQ(clicks, 2) << "beyond the hit area";
    EXPECT_EQ(RectOf(b->GetNode())->SizeDelta(), (Vec2{84, 84}));
    // A child image named Hit catches the wider taps. Its alpha is 0, so it takes input without
    // being seen, and the button's own size is left alone.
    EXPECT_EQ(b->GetNode()->Find("Hit")->GetComponent<Image>()->color.a, 0);
}

// A HUD-sized tree: a top bar, six plates with icons and labels, bars and a button column.
TEST_F(UiKit, AHudSizedTreeStaysWithinTwentyDrawCalls) {
    RectTransform* hud = Ui::Stretch(Ui::Rect("HUD", canvas), 0);
    for (int i = 0; i < 6; ++i) {
        RectTransform* plate = Ui::Plate(hud, "Chip", Ui::Cyan, 0.8f);
        Ui::Place(plate, {0.5f, 1}, {-450.0f + 180 * static_cast<float>(i), -110}, {160, 78});
        Ui::Place(Ui::Icon(plate, "Coin", 40, Ui::Gold), {0, 0.5f}, {30, 0}, {40, 40});
        Ui::Stretch(Ui::Text(plate, "1,234", 36, {1, 1, 1, 1}, TextAnchor::MiddleRight), 8);
    }
    for (int i = 0; i < 4; ++i) {
        Image* bar = Ui::Img(hud, "Bar", Ui::White(), Ui::A(Ui::Blue, 0.3f), false);
        Ui::Place(bar, {0.5f, 1}, {0, -220.0f - 40 * static_cast<float>(i)}, {900, 20});
        Image* fillBar = Ui::Img(bar, "Fill", Ui::White(), Ui::Blue, false);
        Ui::Stretch(fillBar, 2);
    }
    for (int i = 0; i < 4; ++i)
        Ui::Place(Ui::Button(hud, "ITEM", Ui::Magenta, nullptr, 40, false), {1, 0},
                  {-120, 200 + 140 * static_cast<float>(i)}, {180, 120});
    Frame();
    // Keeps the limits below meaningful: a tree that failed to build would also need few draw
    // calls. Plates give 6 * 4 graphics, bars 4 * 2 and buttons 4 * 3, 44 in sum.
    EXPECT_GE(canvas->GraphicCount(), 40);
    EXPECT_LE(Graphics::LastFrameStats().drawCalls, 20);
    EXPECT_LE(canvas->BatchCount(), 20);
}

}  // namespace
}  // namespace lumo
