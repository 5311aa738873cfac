#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/gfx/SdfFont.h"
#include "UiFixture.h"

namespace lumo {
namespace {

// The prepared atlas the browser build ships instead of the font: written from the TTF, it must
// read back as the same glyphs where only the atlas lies beside the font's name.
class FontAtlasFile : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("lumo-atlas-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        rendered = SdfFont::Default();
        ASSERT_NE(rendered, nullptr) << "the display font must be installed (fonts-play)";
    }
    void TearDown() override {
        SdfFont::ResetForTests();
        std::filesystem::remove_all(folder);
        UiFixture::TearDown();
    }
    std::filesystem::path folder;
    SdfFont* rendered = nullptr;
};

TEST_F(FontAtlasFile, ReadsBackAsTheSameGlyphsWithoutTheFont) {
    const std::string atlas = (folder / "Display.sdf").string();
    ASSERT_TRUE(rendered->WriteAtlas(atlas));
    // No Display.ttf exists: the font comes from the atlas alone.
    SdfFont* prepared = SdfFont::Load((folder / "Display.ttf").string());
    ASSERT_NE(prepared, nullptr);
    ASSERT_NE(prepared, rendered);
    EXPECT_EQ(prepared->Ascender(), rendered->Ascender());
    EXPECT_EQ(prepared->LineHeight(), rendered->LineHeight());
    EXPECT_EQ(prepared->Spread(), rendered->Spread());
    for (const uint32_t cp : {uint32_t{'A'}, uint32_t{'g'}, uint32_t{0xE9}, uint32_t{0x2026}, uint32_t{0x20AC}}) {
        ASSERT_EQ(prepared->Has(cp), rendered->Has(cp)) << cp;
        const SdfFont::Glyph& a = prepared->Find(cp);
        const SdfFont::Glyph& b = rendered->Find(cp);
        EXPECT_EQ(a.atlas.x, b.atlas.x) << cp;
        EXPECT_EQ(a.atlas.width, b.atlas.width) << cp;
        EXPECT_EQ(a.advance, b.advance) << cp;
    }
    EXPECT_EQ(prepared->Measure("LUMO VELDRIX", 40), rendered->Measure("LUMO VELDRIX", 40));
    ASSERT_NE(prepared->Atlas(), nullptr);
    EXPECT_EQ(prepared->Atlas()->Width(), rendered->Atlas()->Width());
    EXPECT_EQ(prepared->Atlas()->Height(), rendered->Atlas()->Height());
}

struct Damage {
    const char* name;
    size_t keep;  // bytes of the good file kept (0: replaced by junk text)
};

class DamagedAtlas : public FontAtlasFile, public ::testing::WithParamInterface<Damage> {};

// A damaged prepared atlas is refused as a whole; with no font beside it nothing loads, and
// the refusal is a null font, never a half-read one.
TEST_P(DamagedAtlas, IsRefused) {
    const std::string good = (folder / "Good.sdf").string();
    ASSERT_TRUE(rendered->WriteAtlas(good));
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string bad = (folder / "Bad.sdf").string();
    {
        std::ofstream out(bad, std::ios::binary | std::ios::trunc);
        const Damage d = GetParam();
        out << (d.keep ? bytes.substr(0, std::min(d.keep, bytes.size() - 1)) : std::string("not an atlas"));
    }
    EXPECT_EQ(SdfFont::Load((folder / "Bad.ttf").string()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedAtlas,
                         ::testing::Values(Damage{"Junk", 0}, Damage{"HeaderOnly", 12}, Damage{"CutInTheGlyphs", 200},
                                           Damage{"CutInThePixels", 100000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo
