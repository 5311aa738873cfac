/*
 * Splits a text into lines of byte ranges, measures them and cuts them to a box. Build drives the
 * work: Wrap fills lines, each range is measured, surplus lines are dropped, and a last pass cuts
 * lines that are too wide and totals the block. The ranges index the text passed to Build, which
 * is not kept, so they mean something only together with that text. The static measuring functions
 * need no Build.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "shared/Utf8.h"

namespace lumo {
namespace {

constexpr float Slack = 0.01f;  // canvas units a measured line may exceed its box by (rounding)

float Advance(const SdfFont& font, uint32_t cp) { return font.Find(cp).advance; }

}  // namespace

float TextLayout::MeasureRange(const SdfFont& font, std::string_view text, size_t b, size_t e, float size,
                               float spacing) {
    while (e > b && text[e - 1] == ' ') --e;
    float w = 0;
    int n = 0;
    for (size_t i = b; i < e; ++n) w += Advance(font, Utf8::Next(text, i));
    // Spacing counts only between characters: three of 0.5 em with 0.1 em spacing at size 10 give
    // (1.5 + 0.2) * 10 = 17, where PenAdvance gives 18.
    if (n > 1) w += spacing * static_cast<float>(n - 1);
    return w * size;
}

float TextLayout::PenAdvance(const SdfFont& font, std::string_view text, size_t b, size_t e, float size,
                             float spacing) {
    float w = 0;
    for (size_t i = b; i < e;) w += Advance(font, Utf8::Next(text, i)) + spacing;
    return w * size;
}

float TextLayout::EllipsisWidth(const SdfFont& font, float size) {
    if (font.Has(EllipsisChar)) return Advance(font, EllipsisChar) * size;
    return Advance(font, '.') * 3 * size;
}

bool TextLayout::FontHasAll(const SdfFont& font, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = Utf8::Next(text, i);
        if (cp == '\n' || cp == '\r' || cp == '\t') continue;
        if (!font.Has(cp)) return false;
    }
    return true;
}

void TextLayout::Wrap(const SdfFont& font, std::string_view text, const TextLayoutSettings& s, float maxWidth) {
    // Wrap compares in em, so the box width is divided by the size; the lower bound avoids
    // dividing by zero.
    const float limit = maxWidth / std::max(s.size, 1e-6f) + Slack;
    size_t lineStart = 0, i = 0;
    size_t lastBreak = std::string_view::npos;
    float w = 0;
    int n = 0;
    // Scanning resumes at next, so characters after the break are measured again for the new line.
    // A space skipped this way belongs to no line.
    auto push = [&](size_t e, size_t next) {
        lines.push_back({static_cast<uint32_t>(lineStart), static_cast<uint32_t>(e), 0, false});
        lineStart = next;
        i = next;
        lastBreak = std::string_view::npos;
        w = 0;
        n = 0;
    };
    while (i < text.size()) {
        const size_t at = i;
        const uint32_t cp = Utf8::Next(text, i);
        if (cp == '\n') {
            push(at, i);
            continue;
        }
        if (cp == '\r') continue;
        const float next = (n > 0 ? w + s.characterSpacing : w) + Advance(font, cp);
        // n > 0 keeps a wrapped line from being empty, so a box narrower than one glyph cannot
        // loop forever. Spaces do not trigger a break; they may hang past the edge.
        if (s.wrap && n > 0 && cp != ' ' && next > limit) {
            if (lastBreak != std::string_view::npos) {
                // With room for four equal characters, "ab cd" overflows at d and breaks at the
                // space into "ab" and "cd".
                push(lastBreak, lastBreak + 1);
            } else {
                push(at, at);
            }
            continue;
        }
        if (cp == ' ') lastBreak = at;
        w = next;
        ++n;
    }
    // A final line break gives an empty last line, while an empty text gives no lines.
    if (lineStart < text.size() || (!text.empty() && text.back() == '\n'))
        lines.push_back({static_cast<uint32_t>(lineStart), static_cast<uint32_t>(text.size()), 0, false});
}

void TextLayout::CutWithEllipsis(const SdfFont& font, std::string_view text, TextLine& line,
                                 const TextLayoutSettings& s, float maxWidth) {
    // Includes the spacing between the kept text and the ellipsis. In a very narrow box the text
    // may shrink to nothing, leaving just the ellipsis.
    const float dots = EllipsisWidth(font, s.size) + s.characterSpacing * s.size;
    size_t e = line.end;
    while (e > line.begin && MeasureRange(font, text, line.begin, e, s.size, s.characterSpacing) + dots > maxWidth + Slack)
        e = Utf8::PreviousStart(text, e);
    while (e > line.begin && text[e - 1] == ' ') --e;
    line.end = static_cast<uint32_t>(e);
    line.ellipsis = true;
}

void TextLayout::Build(const SdfFont& font, std::string_view text, const TextLayoutSettings& s, float maxWidth,
                       float maxHeight) {
    lines.clear();
    truncated = false;
    fits = true;
    ascent = font.Ascender() * s.size;
    descent = std::max(0.0f, font.LineHeight() - font.Ascender()) * s.size;
    advance = (font.LineHeight() + s.lineSpacing) * s.size;
    Wrap(font, text, s, maxWidth);
    for (TextLine& l : lines) l.width = MeasureRange(font, text, l.begin, l.end, s.size, s.characterSpacing);

    size_t limit = lines.size();
    if (s.maxLines > 0) limit = std::min(limit, static_cast<size_t>(s.maxLines));
    if (s.overflow != TextOverflow::Overflow && std::isfinite(maxHeight) && advance > 0) {
        // The first line needs ascent + descent, later ones one advance each: 30 + 10, advance 40
        // and height 100 give 2.5, so two lines. At least one line is kept however low the box is.
        const float room = (maxHeight - ascent - descent) / advance + 1 + Slack;
        limit = std::min(limit, static_cast<size_t>(std::max(1.0f, std::floor(room))));
    }
    if (limit < lines.size()) {
        truncated = true;
        fits = false;
        lines.resize(limit);
        if (s.overflow == TextOverflow::Ellipsis && !lines.empty()) {
            // The last shown line takes as much of its own text as fits before the ellipsis.
            CutWithEllipsis(font, text, lines.back(), s, maxWidth);
        }
    }
    width = 0;
    for (TextLine& l : lines) {
        // Only Ellipsis mode shortens a wide line here; the other modes keep its whole range and
        // just clear fits.
        if (l.width > maxWidth + Slack) {
            fits = false;
            if (s.overflow == TextOverflow::Ellipsis && !l.ellipsis) {
                truncated = true;
                CutWithEllipsis(font, text, l, s, maxWidth);
            }
        }
        if (l.ellipsis) {
            // The width measured earlier is from before the cut, so it is taken again with the
            // ellipsis added.
            l.width = MeasureRange(font, text, l.begin, l.end, s.size, s.characterSpacing);
            if (l.end > l.begin) l.width += s.characterSpacing * s.size;
            l.width += EllipsisWidth(font, s.size);
        }
        width = std::max(width, l.width);
    }
    const auto n = static_cast<float>(lines.size());
    height = lines.empty() ? 0 : ascent + descent + (n - 1) * advance;
    if (height > maxHeight + Slack) fits = false;
}

}  // namespace lumo
