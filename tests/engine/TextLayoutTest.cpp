/*
 * Checks how text is measured, wrapped, cut, auto-sized and placed with the default font. The
 * layout tests call Build on a TextLayout and read back its lines and extents; the label tests put
 * a Label on the fixture's canvas and check its font size, preferred size or mesh. Width limits
 * for the wrapping tests are measured from the font, so those tests don't depend on one set of
 * glyph advances. A settings object is often changed and reused within a test, so later steps
 * inherit the earlier values.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/SdfFont.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextLayout.h"
#include "UiFixture.h"

namespace lumo {
namespace {

class TextMeasure : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        font = SdfFont::Default();
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference font without checking it.
        ASSERT_NE(font, nullptr) << "the display font must be installed (fonts-play)";
    }
    // A line holds only offsets into the source text, with end exclusive, so the caller must pass
    // the same string that was given to Build. The added "~" makes a cut line visible in a
    // comparison.
    std::string Line(const TextLayout& l, const std::string& text, size_t i) {
        const TextLine& line = l.Lines()[i];
        return text.substr(line.begin, line.end - line.begin) + (line.ellipsis ? "~" : "");
    }
    Label* MakeLabel(Vec2 size, const std::string& text) {
        RectTransform* rt = Box(canvas->GetNode(), "Text", {}, size);
        auto* l = rt->GetNode()->AddComponent<Label>();
        l->text = text;
        return l;
    }
    SdfFont* font = nullptr;
};

TEST_F(TextMeasure, OneLineWidthIsTheAdvancesPlusSpacingBetweenCharacters) {
    TextLayout l;
    TextLayoutSettings s;
    s.size = 50;
    s.characterSpacing = 0.04f;
    l.Build(*font, "AVA", s);
    // Spacing goes between characters, so three letters have two gaps. It is a fraction of the
    // font size: 0.04 at size 50 adds 2 units per gap, 4 in all.
    const float adv = font->Find('A').advance * 2 + font->Find('V').advance;
    EXPECT_NEAR(l.Width(), (adv + 2 * 0.04f) * 50, 1e-3f);
    ASSERT_EQ(l.Lines().size(), 1u);
    EXPECT_NEAR(l.Height(), l.Ascent() + l.Descent(), 1e-4f);
    l.Build(*font, "AVA  ", s);
    EXPECT_NEAR(l.Width(), (adv + 2 * 0.04f) * 50, 1e-3f) << "trailing spaces do not count";
    l.Build(*font, "", s);
    EXPECT_TRUE(l.Lines().empty());
    EXPECT_EQ(l.Height(), 0);
}

TEST_F(TextMeasure, WrapsAtSpacesBreaksLongWordsAndHonoursLineBreaks) {
    TextLayoutSettings s;
    s.size = 40;
    s.wrap = true;
    TextLayout l;
    const std::string text = "ONE TWO THREE";
    // Characters 0 to 7 are "ONE TWO". One unit of slack keeps rounding from pushing TWO down,
    // while THREE still has no room.
    const float oneTwo = TextLayout::MeasureRange(*font, text, 0, 7, 40, 0);
    l.Build(*font, text, s, oneTwo + 1);
    ASSERT_EQ(l.Lines().size(), 2u);
    EXPECT_EQ(Line(l, text, 0), "ONE TWO");
    EXPECT_EQ(Line(l, text, 1), "THREE");
    // Two lines add one line advance to the height of a single line, not two.
    EXPECT_NEAR(l.Height(), l.Ascent() + l.Descent() + l.LineAdvance(), 1e-3f);

    const std::string word = "ABCDEFGHIJ";
    const float five = TextLayout::MeasureRange(*font, word, 0, 5, 40, 0);
    // A word with no spaces must be broken inside, since it is about twice as wide as the limit.
    l.Build(*font, word, s, five + 1);
    ASSERT_GE(l.Lines().size(), 2u);
    for (const TextLine& line : l.Lines()) EXPECT_LE(line.width, five + 1);

    const std::string lines = "A\nB";
    s.wrap = false;
    l.Build(*font, lines, s);
    ASSERT_EQ(l.Lines().size(), 2u);
    EXPECT_EQ(Line(l, lines, 1), "B");
}

TEST_F(TextMeasure, LinesBeyondTheLimitEndInAnEllipsisThatFits) {
    TextLayoutSettings s;
    s.size = 54;
    s.wrap = true;
    s.maxLines = 3;
    s.overflow = TextOverflow::Ellipsis;
    const std::string text =
        "This toast text is far too long to fit within eighty percent of the safe width and goes on and on for "
        "many lines";
    TextLayout l;
    l.Build(*font, text, s, 700);
    ASSERT_EQ(l.Lines().size(), 3u);
    EXPECT_TRUE(l.Truncated());
    // Only the last line kept carries the ellipsis; the lines before it end at ordinary wraps.
    EXPECT_FALSE(l.Lines()[1].ellipsis);
    EXPECT_TRUE(l.Lines()[2].ellipsis);
    // The width must include the ellipsis itself. The extra 0.01 only absorbs float rounding.
    EXPECT_LE(l.Width(), 700.01f);
    // One line wider than its box, no wrapping: cut with an ellipsis too.
    s.wrap = false;
    s.maxLines = 0;
    l.Build(*font, "A VERY LONG SINGLE LINE OF TEXT", s, 300);
    ASSERT_EQ(l.Lines().size(), 1u);
    EXPECT_TRUE(l.Lines()[0].ellipsis);
    EXPECT_LE(l.Width(), 300.01f);
    // With overflow allowed nothing is cut.
    s.overflow = TextOverflow::Overflow;
    l.Build(*font, "A VERY LONG SINGLE LINE OF TEXT", s, 300);
    EXPECT_FALSE(l.Truncated());
    EXPECT_GT(l.Width(), 300);
}

TEST_F(TextMeasure, AutoSizePicksTheLargestSizeThatFits) {
    struct Case {
        const char* text;
        Vec2 box;
        bool shrinks;
    };
    // The cases cover text that fits at the maximum, text that must shrink, and 40 wide letters
    // that may not fit even at the minimum.
    for (const Case& c : {Case{"JACK IN", {612, 166}, false}, Case{"A MUCH LONGER CAPTION", {300, 80}, true},
                          Case{"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", {200, 60}, true}}) {
        Label* l = MakeLabel(c.box, c.text);
        l->wordWrap = false;
        l->autoSize = true;
        l->fontSizeMin = 20;
        l->fontSizeMax = 84;
        l->fontSize = 84;
        const float size = l->RenderedSize();
        EXPECT_GE(size, 20) << c.text;
        EXPECT_LE(size, 84) << c.text;
        if (!c.shrinks) {
            EXPECT_EQ(size, 84) << c.text;
            continue;
        }
        EXPECT_LT(size, 84) << c.text;
        TextLayoutSettings s;
        s.size = size;
        TextLayout fit;
        fit.Build(*font, c.text, s, c.box.x, c.box.y);
        // At the minimum of 20 the text is allowed to overflow, so fitting is required only above
        // it. There the chosen size must fit and one unit more must not, which pins the result to
        // the largest size within one unit.
        if (size > 20) {
            EXPECT_TRUE(fit.Fits()) << c.text;
            s.size = size + 1;
            fit.Build(*font, c.text, s, c.box.x, c.box.y);
            EXPECT_FALSE(fit.Fits()) << c.text << " would fit one unit larger";
        }
    }
}

TEST_F(TextMeasure, PreferredSizeIncludesMarginsAndWrapsAtTheGivenWidth) {
    Label* l = MakeLabel({100, 100}, "ONE TWO THREE");
    l->fontSize = 40;
    l->margins = {52, 30, 52, 30};
    const Vec2 one = l->PreferredSize();
    TextLayout m;
    TextLayoutSettings s;
    s.size = 40;
    m.Build(*font, "ONE TWO THREE", s);
    // Left and right margins add 52 + 52 = 104, top and bottom 30 + 30 = 60.
    EXPECT_NEAR(one.x, m.Width() + 104, 1e-3f);
    EXPECT_NEAR(one.y, m.Height() + 60, 1e-3f);
    // The given width includes the margins, so 20 units less than the one-line width forces a wrap
    // and a taller result.
    const Vec2 wrapped = l->PreferredSize(one.x - 20);
    EXPECT_GT(wrapped.y, one.y);
}

TEST_F(TextMeasure, AlignmentPlacesTheBlockInTheBox) {
    struct Case {
        TextAnchor anchor;
        float dx;  // -1 left, 0 centre, 1 right
    };
    for (const Case& c : {Case{TextAnchor::UpperLeft, -1}, Case{TextAnchor::MiddleCenter, 0},
                          Case{TextAnchor::LowerRight, 1}}) {
        Label* l = MakeLabel({800, 400}, "HI");
        l->alignment = c.anchor;
        l->fontSize = 60;
        const UiMesh& mesh = l->Geometry(RectOf(l->GetNode())->GetRect());
        ASSERT_FALSE(mesh.verts.empty());
        // The bounds start inverted so that the first vertex replaces both. The box spans -400 to
        // 400 around its centre, so a short word at an edge has its middle beyond 300 on that
        // side.
        float x0 = 1e9f, x1 = -1e9f;
        for (const Vec3& v : mesh.verts) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        const float cx = (x0 + x1) / 2;
        if (c.dx < 0) {
            EXPECT_LT(cx, -300);
        } else if (c.dx == 0) {
            EXPECT_NEAR(cx, 0, 15);
        } else {
            EXPECT_GT(cx, 300);
        }
        Scene::Destroy(l->GetNode());
    }
}

}  // namespace
}  // namespace lumo

namespace lumo {
namespace {

TEST_F(TextMeasure, TheAtlasHasAccentsAndTheEllipsisAndReportsWhatItLacks) {
    // The literal is split before "d" because a hex escape takes in every hex digit that follows
    // it; joined, the "d" would become part of the escape.
    EXPECT_TRUE(TextLayout::FontHasAll(*font, "Caf\xC3\xA9 cr\xC3\xA8me \xC3\x85ngstr\xC3\xB6m \xC5\x81\xC3\xB3" "d\xC5\xBA"));
    EXPECT_TRUE(font->Has(TextLayout::EllipsisChar));
    EXPECT_TRUE(TextLayout::FontHasAll(*font, "line one\nline two"));
    // Find returns a reference, so the checks below compare addresses to tell a shared fallback
    // glyph from a glyph of its own.
    EXPECT_FALSE(TextLayout::FontHasAll(*font, "\xE6\x97\xA5\xE6\x9C\xAC"));  // no CJK in the face
    // A missing character draws as the question mark.
    EXPECT_EQ(&font->Find(0x65E5), &font->Find('?'));
    EXPECT_NE(&font->Find(0xE9), &font->Find('?'));
}

}  // namespace
}  // namespace lumo
