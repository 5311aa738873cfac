#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vec3.h"
#include "engine/gfx/Texture.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    float spacing = 0;    // extra advance after each character, em units
    bool italic = false;  // drawn as a shear of the glyph quads
};

// A signed-distance-field glyph atlas made with FreeType from a TTF: printable ASCII, Latin-1 and
// Latin Extended-A (accented letters), dashes, curly quotes, the bullet, the ellipsis and the
// euro sign, as far as the face has them. Any other character draws as '?'. Rendering
// distance fields is slow, so the atlas is cached on disk (LUMO_CACHE_DIR, else
// $XDG_CACHE_HOME/lumo-engine or ~/.cache/lumo-engine) and rebuilt only when the font changes.
// A prepared atlas beside the font (Play-Bold.sdf for Play-Bold.ttf, written by WriteAtlas at
// build time) is used instead when present; a build without FreeType (the browser) needs it.
// Atlas alpha: 0.5 on the outline, above inside.
class SdfFont {
public:
    struct Glyph {
        Rect atlas;        // pixels in the atlas (row 0 at the bottom)
        Vec2 offset;       // quad's lower-left from the pen position, in em units
        Vec2 size;         // quad size in em units
        float advance = 0; // em units
    };

    // Cached per path; null (with a log line) when the file cannot be read.
    static SdfFont* Load(const std::string& ttfPath);
    // The display font: assets' Fonts/Play-Bold.ttf, else the system's Play Bold.
    static SdfFont* Default();
    static void ResetForTests();
    // Writes this font's atlas as the prepared file for its TTF. False when nothing was written.
    bool WriteAtlas(const std::string& file) const;

    Texture* Atlas() const { return atlas.Get(); }
    // Characters without a glyph map to '?'.
    const Glyph& Find(uint32_t codepoint) const;
    bool Has(uint32_t codepoint) const;
    float Ascender() const { return ascender; }   // em units
    float LineHeight() const { return lineHeight; }
    // Distance-field spread in em units (how far outside the outline glow can reach).
    float Spread() const { return spread; }

    // Width of one line of text at size (world units per em).
    float Measure(std::string_view utf8, float size, const TextStyle& style = {}) const;
    // Appends quads for one line: baseline origin at `at`, aligned around it.
    void Append(std::string_view utf8, Vec2 at, float size, TextAlign align, Color32 c, std::vector<Vec3>& verts,
                std::vector<Vec2>& uvs, std::vector<Color32>& colors, std::vector<uint32_t>& tris,
                const TextStyle& style = {}) const;
    // Italic shear: horizontal shift per unit of height above the baseline.
    static constexpr float ItalicShear = 0.2f;

    SdfFont() = default;
    ~SdfFont() { Asset::Destroy(atlas.Get()); }
    SdfFont(const SdfFont&) = delete;
    SdfFont& operator=(const SdfFont&) = delete;

private:
    bool Build(const std::string& path);
    void MakeAtlasTexture();
    bool ReadCache(const std::string& file, const std::string& key);
    void WriteCache(const std::string& file, const std::string& key) const;
    void Index();
    int Slot(uint32_t codepoint) const;  // glyph index, or -1
    static constexpr uint32_t DirectCount = 0x180;
    std::vector<Glyph> glyphs;
    std::vector<uint32_t> codepoints;    // of each glyph
    std::vector<int> direct;             // glyph index by code point below DirectCount, or -1
    std::vector<std::pair<uint32_t, int>> beyond;  // sorted (code point, glyph index)
    int missing = 0;
    std::vector<uint8_t> alpha;
    int atlasW = 0, atlasH = 0;
    float ascender = 0.8f, lineHeight = 1.2f, spread = 0.1f;
    AssetRef<Texture> atlas;
};

}  // namespace lumo
