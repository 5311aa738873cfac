/*
 * Turns a font into one distance-field atlas with metrics per glyph, and lays out strings as
 * textured quads from it. Load gives each font file one shared object. Build fills that object
 * from a prepared atlas, else from the cache, and renders with FreeType only when both fail;
 * MakeAtlasTexture then indexes the glyphs and creates the texture. The glyphs and codepoints
 * arrays run in parallel, and the index tables store positions in them. Metrics are in em units,
 * so Measure and Append multiply by the requested size.
 */
#include "engine/gfx/SdfFont.h"

#ifndef LUMO_NO_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>

#include <unistd.h>

#include "engine/core/Resources.h"
#include "shared/Log.h"
#include "shared/Utf8.h"

namespace lumo {
namespace {

constexpr int PixelSize = 48;
// Distance range in pixels at PixelSize: 6 / 48 gives a spread of 0.125 em. Both constants are
// part of the file keys, so changing either one makes existing atlases mismatch.
constexpr int SpreadPx = 6;
constexpr uint32_t CacheMagic = 0x4c534446;  // "LSDF"
// Raise this when the file layout changes. Glyph is written as raw bytes, so a change to that
// struct counts too.
constexpr uint32_t CacheVersion = 2;

// A prepared atlas (made at build time, shipped beside the font) is the cache format under this
// key: it names the rendering settings, not one copy of the font file.
std::string AtlasKey() { return "atlas|" + std::to_string(PixelSize) + "|" + std::to_string(SpreadPx); }

std::string AtlasFileFor(const std::string& fontPath) {
    return std::filesystem::path(fontPath).replace_extension(".sdf").string();
}

#ifndef LUMO_NO_FREETYPE
// Printable ASCII, Latin-1 and Latin Extended-A (accented letters), and the punctuation the
// game's texts use beyond ASCII (dashes, curly quotes, bullet, ellipsis, euro sign).
constexpr std::pair<uint32_t, uint32_t> CharRanges[] = {
    {0x20, 0x7E}, {0xA0, 0x17F}, {0x2013, 0x2014}, {0x2018, 0x2019}, {0x201C, 0x201D},
    {0x2022, 0x2022}, {0x2026, 0x2026}, {0x20AC, 0x20AC},
};
constexpr int AtlasW = 512;
#endif

// Maps other spellings of a path to fonts owned by Fonts(), so the two maps have to be cleared
// together.
std::unordered_map<std::string, SdfFont*>& aliases() {
    static std::unordered_map<std::string, SdfFont*> a;
    return a;
}

std::unordered_map<std::string, std::unique_ptr<SdfFont>>& Fonts() {
    static std::unordered_map<std::string, std::unique_ptr<SdfFont>> f;
    return f;
}

#ifndef LUMO_NO_FREETYPE
// A variable that is set but empty counts as unset and the next choice is tried.
std::filesystem::path CacheDir() {
    if (const char* d = std::getenv("LUMO_CACHE_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::filesystem::path(x) / "lumo-engine";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".cache" / "lumo-engine";
    return std::filesystem::temp_directory_path() / "lumo-engine";
}
#endif

// Writes the object's bytes as they lie in memory, so T must be trivially copyable and the file
// follows the host's byte order.
template <typename T>
void Put(std::ostream& o, const T& v) {
    o.write(reinterpret_cast<const char*>(&v), sizeof v);
}
// A short read gives false, which is how ReadCache notices a truncated file.
template <typename T>
bool Get(std::istream& i, T& v) {
    return static_cast<bool>(i.read(reinterpret_cast<char*>(&v), sizeof v));
}

}  // namespace

SdfFont* SdfFont::Load(const std::string& given) {
    auto& fonts = Fonts();
    if (auto it = fonts.find(given); it != fonts.end()) return it->second.get();
    if (auto it = aliases().find(given); it != aliases().end()) return it->second;
    // A font reached under another name (a link) is the same atlas.
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(given, ec);
    // Where only the prepared atlas ships (the browser), the atlas's own name tells links apart.
    if (ec) canonical = std::filesystem::canonical(AtlasFileFor(given), ec).replace_extension(".ttf");
    // Neither the font nor its atlas could be resolved. This resolves as much of the path as
    // exists, and Build then reports the failure under that name.
    if (ec) canonical = std::filesystem::weakly_canonical(given, ec);
    const std::string path = ec ? given : canonical.string();
    if (auto it = fonts.find(path); it != fonts.end()) {
        SdfFont* same = it->second.get();
        aliases()[given] = same;
        return same;
    }
    auto f = std::make_unique<SdfFont>();
    // A failed font is not remembered, so the next Load of the same path tries again.
    if (!f->Build(path)) return nullptr;
    SdfFont* raw = f.get();
    fonts[path] = std::move(f);
    // Storing the spelling that was asked for lets the next call return before touching the disk.
    if (path != given) aliases()[given] = raw;
    return raw;
}

SdfFont* SdfFont::Default() {
    // Labels without a font ask for this every frame: look at the disk once per assets folder.
    static std::string root, chosen;
    if (chosen.empty() || root != Resources::Root()) {
        root = Resources::Root();
        const std::string bundled = root + "/Fonts/Play-Bold.ttf";
        std::error_code ec;
        // Either the font or its prepared atlas is enough, as Build can work from the atlas alone.
        chosen = std::filesystem::is_regular_file(bundled, ec) || std::filesystem::is_regular_file(AtlasFileFor(bundled), ec)
                     ? bundled
                     : "/usr/share/fonts/truetype/play/Play-Bold.ttf";
    }
    return Load(chosen);
}

bool SdfFont::WriteAtlas(const std::string& file) const {
    if (glyphs.empty() || alpha.empty()) return false;
    std::error_code ec;
    // WriteCache reports nothing, so success is judged by the file existing afterwards. An old
    // file left in place would make a failed write look successful.
    std::filesystem::remove(file, ec);
    WriteCache(file, AtlasKey());
    return std::filesystem::is_regular_file(file, ec);
}

void SdfFont::ResetForTests() {
    // Pointers returned by Load earlier are dangling after this.
    aliases().clear();
    Fonts().clear();
}

bool SdfFont::Build(const std::string& path) {
    // A prepared atlas beside the font needs no FreeType and no rendering at start.
    if (ReadCache(AtlasFileFor(path), AtlasKey())) {
        MakeAtlasTexture();
        return true;
    }
#ifdef LUMO_NO_FREETYPE
    Log::Error("[Font] no prepared atlas " + AtlasFileFor(path) + " (this build cannot render fonts)");
    return false;
#else
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (ec) {
        Log::Error("[Font] cannot read " + path);
        return false;
    }
    const auto stamp = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
    // Size and modification time are in the key, so replacing the font file leads to a new
    // rendering.
    const std::string key = path + "|" + std::to_string(fileSize) + "|" + std::to_string(stamp) + "|" +
                            std::to_string(PixelSize) + "|" + std::to_string(SpreadPx);
    // The name holds only a hash of the key. The full key is stored inside the file and compared
    // by ReadCache, so two keys with the same hash cause a new rendering, not a wrong font.
    const std::string cacheFile =
        (CacheDir() / ("font_" + std::to_string(std::hash<std::string>{}(key)) + ".sdf")).string();
    if (!ReadCache(cacheFile, key)) {
        FT_Library lib = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            Log::Error("[Font] FreeType failed to start");
            return false;
        }
        // Has to be set before glyphs are rendered, or FreeType would use its own default and the
        // spread stored below would not describe the bitmaps.
        FT_Int spreadValue = SpreadPx;
        FT_Property_Set(lib, "sdf", "spread", &spreadValue);
        if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
            Log::Error("[Font] " + path + " is not a readable font");
            FT_Done_FreeType(lib);
            return false;
        }
        FT_Set_Pixel_Sizes(face, 0, PixelSize);
        const float em = static_cast<float>(PixelSize);
        // FreeType gives these metrics in 64ths of a pixel: 2880 / 64 is 45 pixels, and 45 / 48 is
        // 0.9375 em.
        ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f / em;
        lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f / em;
        spread = static_cast<float>(SpreadPx) / em;
        struct Bitmap {
            int w = 0, h = 0, left = 0, top = 0;
            float advance = 0;
            std::vector<uint8_t> px;  // top row first
        };
        std::vector<Bitmap> bms;
        codepoints.clear();
        for (const auto& [first, last] : CharRanges) {
          for (uint32_t cp = first; cp <= last; ++cp) {
            // Characters the face lacks are left out (they draw as '?').
            if (cp != ' ' && FT_Get_Char_Index(face, cp) == 0) continue;
            Bitmap b;
            // The codepoint is added here and its bitmap at the end of the loop body, even if
            // loading fails, so both lists keep the same positions. A failed glyph is simply
            // empty.
            codepoints.push_back(cp);
            if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0) {
                b.advance = static_cast<float>(face->glyph->advance.x) / 64.0f / em;
                // A space needs only its advance, so it takes no room in the atlas.
                if (cp != ' ' && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) == 0) {
                    const FT_Bitmap& bm = face->glyph->bitmap;
                    b.w = static_cast<int>(bm.width);
                    b.h = static_cast<int>(bm.rows);
                    b.left = face->glyph->bitmap_left;
                    b.top = face->glyph->bitmap_top;
                    b.px.resize(static_cast<size_t>(b.w) * static_cast<size_t>(b.h));
                    // Copied row by row because FreeType's pitch can differ from the width in
                    // bytes.
                    for (int y = 0; y < b.h; ++y)
                        std::memcpy(b.px.data() + static_cast<size_t>(y * b.w), bm.buffer + y * bm.pitch,
                                    static_cast<size_t>(b.w));
                }
            }
            bms.push_back(std::move(b));
          }
        }
        // The bitmaps now own their pixels, so FreeType can be shut down before packing.
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        // Shelf packing, one pixel apart.
        int x = 1, y = 1, rowH = 0;
        std::vector<std::pair<int, int>> at;
        for (const Bitmap& b : bms) {
            // At x = 480 a glyph 40 wide would need 521 of 512 columns, so it starts a new shelf
            // below the tallest glyph of this one. The gap keeps bilinear sampling from picking up
            // a neighbour.
            if (x + b.w + 1 > AtlasW) {
                x = 1;
                y += rowH + 1;
                rowH = 0;
            }
            at.emplace_back(x, y);
            x += b.w + 1;
            rowH = std::max(rowH, b.h);
        }
        atlasW = AtlasW;
        // The height doubles until the last shelf and its border fit: 300 rows needed give 512.
        atlasH = 1;
        while (atlasH < y + rowH + 1) atlasH *= 2;
        alpha.assign(static_cast<size_t>(atlasW) * static_cast<size_t>(atlasH), 0);
        glyphs.clear();
        for (size_t i = 0; i < bms.size(); ++i) {
            const Bitmap& b = bms[i];
            const auto [gx, gy] = at[i];
            // Packed top-down; stored with row 0 at the bottom like every engine texture.
            for (int r = 0; r < b.h; ++r) {
                // With atlasH = 512 and gy = 1, the glyph's top row lands in row 510.
                const int row = atlasH - 1 - (gy + r);
                std::memcpy(alpha.data() + static_cast<size_t>(row * atlasW + gx), b.px.data() + static_cast<size_t>(r * b.w),
                            static_cast<size_t>(b.w));
            }
            Glyph g;
            // The rectangle's y is its bottom row: 512 - 1 - 40 = 471 for a glyph 40 high, whose
            // top row is then 510, matching the copy above.
            g.atlas = {static_cast<float>(gx), static_cast<float>(atlasH - gy - b.h), static_cast<float>(b.w),
                       static_cast<float>(b.h)};
            // The top is measured upward from the baseline, so top - h is the bottom edge. A top
            // of 30 with height 40 gives -10 pixels, reaching below the baseline.
            g.offset = {static_cast<float>(b.left) / em, static_cast<float>(b.top - b.h) / em};
            g.size = {static_cast<float>(b.w) / em, static_cast<float>(b.h) / em};
            g.advance = b.advance;
            glyphs.push_back(g);
        }
        WriteCache(cacheFile, key);
    }
    MakeAtlasTexture();
    return true;
#endif
}

void SdfFont::MakeAtlasTexture() {
    // Lookups depend on these tables, so they are rebuilt whenever glyphs have been loaded or
    // rendered.
    Index();
    Texture* t = Texture::Create(atlasW, atlasH, FilterMode::Bilinear, "FontAtlas");
    auto px = t->MutablePixels();
    // The colour is plain white and only alpha carries the distance.
    for (size_t i = 0; i < alpha.size(); ++i) px[i] = {255, 255, 255, alpha[i]};
    t->Apply();
    atlas = t;
}

bool SdfFont::ReadCache(const std::string& file, const std::string& key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    uint32_t magic = 0, version = 0, keyLen = 0, count = 0;
    if (!Get(in, magic) || !Get(in, version) || magic != CacheMagic || version != CacheVersion) return false;
    // The length is bounded before allocating, so a damaged file cannot ask for a huge string.
    if (!Get(in, keyLen) || keyLen > 4096) return false;
    std::string k(keyLen, '\0');
    if (!in.read(k.data(), keyLen) || k != key) return false;
    int32_t w = 0, h = 0;
    // These three metrics go straight into the members even if a later check fails; the next
    // source Build tries overwrites them.
    if (!Get(in, ascender) || !Get(in, lineHeight) || !Get(in, spread) || !Get(in, w) || !Get(in, h) ||
        !Get(in, count))
        return false;
    // The limits keep the allocations below bounded, and at least one glyph is required because
    // Find falls back to an existing one.
    if (w < 1 || h < 1 || w > 4096 || h > 4096 || count < 1 || count > 4096) return false;
    std::vector<Glyph> gs(count);
    std::vector<uint32_t> cps(count);
    for (size_t i = 0; i < count; ++i)
        if (!Get(in, cps[i]) || !Get(in, gs[i])) return false;
    std::vector<uint8_t> a(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (!in.read(reinterpret_cast<char*>(a.data()), static_cast<std::streamsize>(a.size()))) return false;
    // Glyphs and pixels replace the members only after the whole file has been read.
    glyphs = std::move(gs);
    codepoints = std::move(cps);
    alpha = std::move(a);
    atlasW = w;
    atlasH = h;
    return true;
}

void SdfFont::WriteCache(const std::string& file, const std::string& key) const {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Written beside (per process) and renamed, so neither a crash nor a second process starting
    // at the same time leaves a half-written cache.
    const std::string tmp = file + "." + std::to_string(::getpid()) + ".tmp";
    {
        // The inner block closes the stream, flushing it, before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            Log::Info("[Font] cannot write the atlas cache " + file + "; it will be rebuilt next start");
            return;
        }
        Put(out, CacheMagic);
        Put(out, CacheVersion);
        Put(out, static_cast<uint32_t>(key.size()));
        out.write(key.data(), static_cast<std::streamsize>(key.size()));
        Put(out, ascender);
        Put(out, lineHeight);
        Put(out, spread);
        Put(out, static_cast<int32_t>(atlasW));
        Put(out, static_cast<int32_t>(atlasH));
        Put(out, static_cast<uint32_t>(glyphs.size()));
        for (size_t i = 0; i < glyphs.size(); ++i) {
            Put(out, codepoints[i]);
            Put(out, glyphs[i]);
        }
        out.write(reinterpret_cast<const char*>(alpha.data()), static_cast<std::streamsize>(alpha.size()));
        // Returning here skips the rename, so a cache file already in place stays as it was.
        if (!out) return;
    }
    // A failed rename is ignored, since the font in memory is complete without its cache.
    std::filesystem::rename(tmp, file, ec);
}

// Low codepoints get a flat table with -1 for absent; the others go into a sorted list of
// (codepoint, position) pairs for binary search.
void SdfFont::Index() {
    direct.assign(DirectCount, -1);
    beyond.clear();
    for (size_t i = 0; i < codepoints.size() && i < glyphs.size(); ++i) {
        const uint32_t cp = codepoints[i];
        if (cp < DirectCount) {
            direct[cp] = static_cast<int>(i);
        } else {
            beyond.emplace_back(cp, static_cast<int>(i));
        }
    }
    std::sort(beyond.begin(), beyond.end());
    // Without a '?' the first glyph stands in for characters the font lacks.
    missing = direct['?'] >= 0 ? direct['?'] : 0;
}

int SdfFont::Slot(uint32_t cp) const {
    if (cp < DirectCount) return direct.empty() ? -1 : direct[cp];
    // Real positions start at 0, so a pair with -1 sorts just before the entry for cp and the
    // search lands on it if it exists.
    const auto it = std::lower_bound(beyond.begin(), beyond.end(), std::pair<uint32_t, int>{cp, -1});
    return it != beyond.end() && it->first == cp ? it->second : -1;
}

bool SdfFont::Has(uint32_t cp) const { return Slot(cp) >= 0; }

const SdfFont::Glyph& SdfFont::Find(uint32_t cp) const {
    const int i = Slot(cp);
    // Needs at least one glyph, which is why Append returns early on an empty font.
    return glyphs[static_cast<size_t>(i >= 0 ? i : missing)];
}

float SdfFont::Measure(std::string_view s, float size, const TextStyle& style) const {
    float w = 0;
    int n = 0;
    // Next moves i past a whole character, so n counts characters, not bytes.
    for (size_t i = 0; i < s.size(); ++n) w += Find(Utf8::Next(s, i)).advance;
    // Spacing goes between characters, not after the last.
    if (n > 1) w += style.spacing * static_cast<float>(n - 1);
    return w * size;
}

// Adds to the buffers without clearing them, so several strings can share one mesh. The position
// is on the baseline, and verts, uvs and colors must come in with equal lengths.
void SdfFont::Append(std::string_view s, Vec2 at, float size, TextAlign align, Color32 c, std::vector<Vec3>& verts,
                     std::vector<Vec2>& uvs, std::vector<Color32>& colors, std::vector<uint32_t>& tris,
                     const TextStyle& style) const {
    if (glyphs.empty()) return;
    float x = at.x;
    if (align != TextAlign::Left) {
        const float w = Measure(s, size, style);
        // With at.x = 100 and a width of 34, centred text starts at 83 and right-aligned text at
        // 66.
        x -= align == TextAlign::Center ? w * 0.5f : w;
    }
    const float iw = 1.0f / static_cast<float>(atlasW), ih = 1.0f / static_cast<float>(atlasH);
    for (size_t i = 0; i < s.size();) {
        const Glyph& g = Find(Utf8::Next(s, i));
        // Glyphs without area, such as the space, add no quad but still move the pen.
        if (g.size.x > 0 && g.size.y > 0) {
            const float x0 = x + g.offset.x * size, y0 = at.y + g.offset.y * size;
            const float x1 = x0 + g.size.x * size, y1 = y0 + g.size.y * size;
            const float u0 = g.atlas.x * iw, v0 = g.atlas.y * ih;
            const float u1 = (g.atlas.x + g.atlas.width) * iw, v1 = (g.atlas.y + g.atlas.height) * ih;
            const float k = style.italic ? ItalicShear : 0.0f;
            // The shift is proportional to the height above the baseline, so points on the
            // baseline stay put and the advance is unaffected.
            const float s0 = (y0 - at.y) * k, s1 = (y1 - at.y) * k;
            // Taken before the vertices are added, so the indices point at this quad. Its corners
            // run bottom left, top left, top right, bottom right, and the two triangles share the
            // diagonal from the first to the third.
            const auto base = static_cast<uint32_t>(verts.size());
            verts.insert(verts.end(), {{x0 + s0, y0, 0}, {x0 + s1, y1, 0}, {x1 + s1, y1, 0}, {x1 + s0, y0, 0}});
            uvs.insert(uvs.end(), {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}});
            colors.insert(colors.end(), {c, c, c, c});
            tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        // Spacing is added after the last character too, which is harmless because x is not used
        // after the loop.
        x += (g.advance + style.spacing) * size;
    }
}

}  // namespace lumo
