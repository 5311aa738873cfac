#pragma once
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/gfx/SdfFont.h"

namespace lumo {

// What happens to text that does not fit: drawn anyway, cut with an ellipsis, or cut.
enum class TextOverflow { Overflow, Ellipsis, Truncate };

struct TextLayoutSettings {
    float size = 36;              // canvas units per em
    float characterSpacing = 0;   // em between characters
    float lineSpacing = 0;        // extra em between lines
    bool wrap = false;            // break lines at spaces (or inside a word longer than a line)
    int maxLines = 0;             // 0: no limit
    TextOverflow overflow = TextOverflow::Overflow;
};

// One laid-out line: bytes [begin, end) of the text (trailing spaces excluded from width), and
// whether an ellipsis follows it.
struct TextLine {
    uint32_t begin = 0;
    uint32_t end = 0;
    float width = 0;
    bool ellipsis = false;
};

// Line breaking, measuring and cutting of one text for one font, size and box; pure arithmetic
// on the font's advances (no GPU). Build reuses its line storage, so a warm layout allocates
// nothing. Heights: the first line takes ascent + descent, every further line one line advance.
class TextLayout {
public:
    static constexpr float Unlimited = std::numeric_limits<float>::infinity();
    // The ellipsis character; fonts without it get three full stops.
    static constexpr uint32_t EllipsisChar = 0x2026;

    void Build(const SdfFont& font, std::string_view text, const TextLayoutSettings& s, float maxWidth = Unlimited,
               float maxHeight = Unlimited);

    const std::vector<TextLine>& Lines() const { return lines; }
    float Width() const { return width; }     // widest line, ellipsis included
    float Height() const { return height; }
    // Some text was cut (lines beyond the limit, or a line wider than the box with an ellipsis).
    bool Truncated() const { return truncated; }
    // Every line fits maxWidth and the block fits maxHeight, nothing cut.
    bool Fits() const { return fits; }
    float Ascent() const { return ascent; }
    float Descent() const { return descent; }
    float LineAdvance() const { return advance; }

    // Width of bytes [b, e) of text on one line, trailing spaces ignored.
    static float MeasureRange(const SdfFont& font, std::string_view text, size_t b, size_t e, float size,
                              float spacing);
    // Where the pen stands after bytes [b, e), spaces and the spacing after each character
    // counted: the offset of a caret placed at e when the line starts at b.
    static float PenAdvance(const SdfFont& font, std::string_view text, size_t b, size_t e, float size, float spacing);
    static float EllipsisWidth(const SdfFont& font, float size);
    // True when the font has a glyph for every character of text (spaces and line breaks count
    // as present).
    static bool FontHasAll(const SdfFont& font, std::string_view text);

private:
    void Wrap(const SdfFont& font, std::string_view text, const TextLayoutSettings& s, float maxWidth);
    void CutWithEllipsis(const SdfFont& font, std::string_view text, TextLine& line, const TextLayoutSettings& s,
                         float maxWidth);
    std::vector<TextLine> lines;
    float width = 0;
    float height = 0;
    float ascent = 0;
    float descent = 0;
    float advance = 0;
    bool truncated = false;
    bool fits = true;
};

}  // namespace lumo
