/*
 * Lays text out in a rect and appends its glyphs to a mesh. Relayout compares the label's fields
 * and the rect with the copy kept from the last layout, and does the work again only on a
 * difference. Build and the size queries both go through it, so whichever runs first pays and the
 * other reuses the result. Preferred sizes are measured in separate storage, which leaves the
 * layout being drawn untouched.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace lumo {
namespace {

// Twelve halvings of the default range 18 to 72 leave 54 / 4096, about 0.013, finer than the tenth
// the result is floored to.
constexpr int AutoSizeSteps = 12;

// The enum is a grid of three columns: MiddleRight is 5, and 5 % 3 = 2 gives 1, the right edge.
float AlignX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// Rows count downwards while y grows upwards, hence the subtraction: UpperLeft gives 1, LowerRight
// (8 / 3 = 2) gives 0.
float AlignY(TextAnchor a) { return 1 - static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace

SdfFont* Label::Font() const { return font ? font : SdfFont::Default(); }

TextureBase* Label::MainTexture() const {
    const SdfFont* f = Font();
    return f ? f->Atlas() : nullptr;
}

bool Label::SameAsBuilt() const {
    const Settings& b = built;
    return b.text == text && b.font == Font() && b.fontSize == fontSize && b.alignment == alignment &&
           b.bold == bold && b.italic == italic && b.wordWrap == wordWrap && b.autoSize == autoSize &&
           b.characterSpacing == characterSpacing && b.lineSpacing == lineSpacing && b.fontSizeMin == fontSizeMin &&
           b.fontSizeMax == fontSizeMax && b.overflow == overflow && b.maxVisibleLines == maxVisibleLines &&
           b.margins == margins;
}

// A layout made for a query (CurrentLayout, RenderedSize) is not yet geometry: compare versions too.
bool Label::Changed() const { return !SameAsBuilt() || drawnLayout != layoutVersion; }

// Converts hundredths of an em to ems, so a spacing of 4 becomes 0.04.
TextLayoutSettings Label::LayoutSettings(float size) const {
    TextLayoutSettings s;
    s.size = size;
    s.characterSpacing = characterSpacing / 100;
    s.lineSpacing = lineSpacing / 100;
    s.wrap = wordWrap;
    s.maxLines = maxVisibleLines;
    s.overflow = overflow;
    return s;
}

void Label::Relayout(const lumo::Rect& rect) {
    SdfFont* f = Font();
    if (layoutValid && SameAsBuilt() && rect == layoutRect) return;
    // Field by field: copying into the kept string reuses its capacity, a fresh Settings would not.
    built.text.assign(text);
    built.font = f;
    built.fontSize = fontSize;
    built.alignment = alignment;
    built.bold = bold;
    built.italic = italic;
    built.wordWrap = wordWrap;
    built.autoSize = autoSize;
    built.characterSpacing = characterSpacing;
    built.lineSpacing = lineSpacing;
    built.fontSizeMin = fontSizeMin;
    built.fontSizeMax = fontSizeMax;
    built.overflow = overflow;
    built.maxVisibleLines = maxVisibleLines;
    built.margins = margins;
    layoutRect = rect;
    layoutValid = true;
    ++layoutVersion;
    if (!f) return;
    const float w = std::max(0.0f, rect.width - margins.left - margins.right);
    const float h = std::max(0.0f, rect.height - margins.top - margins.bottom);
    float size = fontSize;
    if (autoSize) {
        // Taking min and max lets the two limits be set in either order.
        const float lo0 = std::min(fontSizeMin, fontSizeMax);
        float lo = lo0, hi = std::max(fontSizeMin, fontSizeMax);
        TextLayoutSettings s = LayoutSettings(hi);
        s.overflow = TextOverflow::Overflow;
        s.maxLines = maxVisibleLines;
        layout.Build(*f, text, s, w, h);
        if (layout.Fits() && !(maxVisibleLines > 0 && layout.Truncated())) {
            size = hi;
        } else {
            // Largest fitting size by bisection; sizes are kept to a tenth of a unit.
            for (int i = 0; i < AutoSizeSteps; ++i) {
                const float mid = (lo + hi) * 0.5f;
                s.size = mid;
                layout.Build(*f, text, s, w, h);
                if (layout.Fits()) {
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            // Flooring 23.47 to 23.4 stays at or below the size that fitted. The max matters for a
            // minimum such as 18.05, which would otherwise floor to 18.0.
            size = std::max(lo0, std::floor(lo * 10) / 10);
        }
    }
    renderedSize = size;
    // The layout still holds the last trial, so it is built again at the chosen size with the
    // label's own overflow mode.
    layout.Build(*f, text, LayoutSettings(size), w, h);
}

float Label::RenderedSize() {
    RectTransform* rt = RectOf(GetNode());
    Relayout(rt ? rt->GetRect() : lumo::Rect{});
    return renderedSize;
}

const TextLayout& Label::CurrentLayout() {
    RenderedSize();
    return layout;
}

Vec2 Label::PreferredSize(float widthLimit) {
    SdfFont* f = Font();
    if (!f) return {};
    TextLayoutSettings s = LayoutSettings(fontSize);
    s.overflow = TextOverflow::Overflow;
    const float inner = widthLimit - margins.left - margins.right;
    // Without a finite limit there is no width to wrap at, so the text is measured unwrapped even
    // when wordWrap is on.
    s.wrap = wordWrap && std::isfinite(widthLimit);
    measure.Build(*f, text, s, s.wrap ? std::max(0.0f, inner) : TextLayout::Unlimited);
    return {measure.Width() + margins.left + margins.right, measure.Height() + margins.top + margins.bottom};
}

void Label::Build(UiMesh& out, const lumo::Rect& rect) {
    Relayout(rect);
    // Recorded before the early return; otherwise a label with no lines would report itself
    // changed on every Geometry call.
    drawnLayout = layoutVersion;
    SdfFont* f = Font();
    if (!f || layout.Lines().empty()) return;
    const float size = renderedSize;
    const float x0 = rect.x + margins.left, x1 = rect.x + rect.width - margins.right;
    const float y0 = rect.y + margins.bottom, y1 = rect.y + rect.height - margins.top;
    // In a box 100 high, a layout 40 high centred (ay 0.5) has its top at 50 + 20 = 70, leaving 30
    // above and below.
    const float ax = AlignX(alignment), ay = AlignY(alignment);
    // The block's top edge: top, centre or bottom of the box.
    const float top = y0 + (y1 - y0) * ay + layout.Height() * (1 - ay);
    const Color32 white{255, 255, 255, 255};
    const TextStyle style{characterSpacing / 100, italic};
    const std::string_view all = text;
    float baseline = top - layout.Ascent();
    std::string_view dots = "\xE2\x80\xA6";
    if (!f->Has(TextLayout::EllipsisChar)) dots = "...";
    for (const TextLine& l : layout.Lines()) {
        // Each line is aligned by its own width: 60 units of slack at ax 0.5 move it right by 30.
        // A line wider than the box has negative slack, so when centred it spills out on both
        // sides.
        const float x = x0 + (x1 - x0 - l.width) * ax;
        const std::string_view part = all.substr(l.begin, l.end - l.begin);
        f->Append(part, {x, baseline}, size, TextAlign::Left, white, out.verts, out.uvs, out.colors, out.tris, style);
        if (l.ellipsis) {
            float at = x + TextLayout::MeasureRange(*f, all, l.begin, l.end, size, style.spacing);
            // Adds the gap between the last character and the dots; a line holding only the dots
            // needs none.
            if (l.end > l.begin) at += style.spacing * size;
            f->Append(dots, {at, baseline}, size, TextAlign::Left, white, out.verts, out.uvs, out.colors, out.tris,
                      style);
        }
        baseline -= layout.LineAdvance();
    }
}

}  // namespace lumo
