#pragma once
#include <cstdint>
#include <string>

#include "engine/gfx/SdfFont.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"
#include "shared/Vec2.h"

namespace lumo {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// A text label on the distance-field font, laid out inside its rect minus the margins.
// Spacing values are in hundredths of an em (characterSpacing 4 adds 0.04 em between
// characters). With autoSize the drawn size is the largest in fontSizeMin..fontSizeMax at which
// the text fits the box (fontSizeMin when none does). Bold lowers the distance threshold, italic
// shears the glyphs. Characters the font lacks draw as '?'.
class Label : public Graphic {
public:
    std::string text;
    SdfFont* font = nullptr;   // null: SdfFont::Default()
    float fontSize = 36;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool italic = false;
    float characterSpacing = 0;
    float lineSpacing = 0;
    bool wordWrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    int maxVisibleLines = 0;   // 0: no limit
    bool autoSize = false;
    float fontSizeMin = 18;
    float fontSizeMax = 72;
    struct Margins {
        float left = 0, top = 0, right = 0, bottom = 0;
        constexpr bool operator==(const Margins&) const = default;
    } margins;

    SdfFont* Font() const;
    TextureBase* MainTexture() const override;
    UiMaterial MaterialKind() const override { return bold ? UiMaterial::TextBold : UiMaterial::Text; }

    // The size the text is drawn at (fontSize, or the auto size) and its layout in the current
    // rect; both refresh when anything changed.
    float RenderedSize();
    const TextLayout& CurrentLayout();
    // Width and height the text wants: unwrapped width, and the height at widthLimit (wrapping
    // when wordWrap is on), at fontSize, margins included.
    Vec2 PreferredSize(float widthLimit = TextLayout::Unlimited);
    float PreferredWidth() { return PreferredSize().x; }

protected:
    void Build(UiMesh& out, const lumo::Rect& rect) override;
    bool Changed() const override;

private:
    struct Settings {
        std::string text;
        const SdfFont* font = nullptr;
        float fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool bold = false, italic = false, wordWrap = false, autoSize = false;
        float characterSpacing = 0, lineSpacing = 0, fontSizeMin = 0, fontSizeMax = 0;
        TextOverflow overflow = TextOverflow::Overflow;
        int maxVisibleLines = 0;
        Margins margins;
        bool operator==(const Settings&) const = default;
    };
    bool SameAsBuilt() const;
    void Relayout(const lumo::Rect& rect);
    TextLayoutSettings LayoutSettings(float size) const;
    Settings built;
    lumo::Rect layoutRect{0, 0, -1, -1};
    bool layoutValid = false;
    uint64_t layoutVersion = 0;  // counts layouts; drawnLayout is the one the geometry shows
    uint64_t drawnLayout = 0;
    float renderedSize = 0;
    TextLayout layout;
    TextLayout measure;
};

}  // namespace lumo
