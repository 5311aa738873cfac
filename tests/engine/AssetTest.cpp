/*
 * Exercises the engine's asset objects and the loading of shaders, images and WAV files by name.
 * The fixture collects log lines in a vector, so a test can check that a refusal was reported as
 * well as what came back. Assets and the resource state are global to the process, so teardown
 * clears both to keep one test's objects out of the next. The loading tests at the end extend that
 * fixture with a temporary folder as the resource root.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Asset.h"
#include "engine/core/Resources.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "shared/Log.h"

namespace lumo {
namespace {

class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetCapture([this](LogLevel, const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        // The capture lambda holds this fixture's address, so it goes first; a line logged later
        // would otherwise be pushed into a dead vector.
        Log::SetCapture(nullptr);
        Asset::DestroyAllForTests();
        Resources::ResetForTests();
    }
    std::vector<std::string> logs;
};

TEST_F(AssetTest, DestroyedResourcesReadNullThroughReferences) {
    Texture* t = Texture::Create(2, 2);
    Sprite* s = Sprite::Create(t, {0, 0, 2, 2}, {0.5f, 0.5f}, 2);
    AssetRef<Texture> ref(t);
    EXPECT_EQ(s->GetTexture(), t);
    Asset::Destroy(t);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(s->GetTexture(), nullptr);
    // Only the pointer's value is used from here on; the destroyed texture must not be
    // dereferenced.
    EXPECT_FALSE(Asset::IsAlive(t));
    Asset::Destroy(nullptr);
}

TEST_F(AssetTest, TexturesClampSizesAndPixelAccess) {
    Texture* t = Texture::Create(0, -3);
    EXPECT_EQ(t->Width(), 1);
    EXPECT_EQ(t->Height(), 1);
    EXPECT_FALSE(logs.empty());
    Texture* u = Texture::Create(2, 2);
    u->SetPixel(5, 5, {1, 2, 3, 4});  // ignored
    u->SetPixel(1, 0, {9, 9, 9, 9});
    EXPECT_EQ(u->GetPixel(1, 0), (Color32{9, 9, 9, 9}));
    // x 7 clamps to 1 and y -1 clamps to 0, which is the pixel written above.
    EXPECT_EQ(u->GetPixel(7, -1), (Color32{9, 9, 9, 9})) << "reads clamp to the edge";
    const uint64_t v = u->Version();
    u->Apply();
    EXPECT_GT(u->Version(), v);
}

TEST_F(AssetTest, SpriteSizeFollowsPixelsPerUnitAndRefusesBadValues) {
    Texture* t = Texture::Create(128, 64);
    // 128 / 128 gives a width of 1 unit and 64 / 128 a height of 0.5.
    EXPECT_EQ(Sprite::Create(t, {0, 0, 128, 64}, {0.5f, 0.5f}, 128)->Size(), (Vec2{1, 0.5f}));
    Sprite* bad = Sprite::Create(t, {100, 0, 100, 64}, {0.5f, 0.5f}, 0);
    EXPECT_EQ(bad->PixelsPerUnit(), 100);
    // The rect starts at column 100 of 128, so 28 of the 100 columns asked for remain.
    EXPECT_EQ(bad->TextureRect().width, 28) << "the rect is clamped to the texture";
}

TEST_F(AssetTest, MeshRefusesIndicesPastItsVertices) {
    Mesh* m = Mesh::Create("m");
    const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m->SetVertices(v);
    const uint32_t good[] = {0, 1, 2};
    // Index 3 is one past the last of three vertices. The refusal empties the triangle list
    // instead of keeping the good one set before it.
    const uint32_t bad[] = {0, 1, 3};
    m->SetTriangles(good);
    EXPECT_EQ(m->Triangles().size(), 3u);
    m->SetTriangles(bad);
    EXPECT_TRUE(m->Triangles().empty());
    ASSERT_EQ(logs.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(logs[0].rfind("[Engine]", 0), 0u);
    m->RecalculateBounds();
    EXPECT_EQ(m->GetBounds().center, (Vec3{0.5f, 0.5f, 0}));
}

TEST_F(AssetTest, MaterialPropertiesKeepTheirKindAndDefaults) {
    // The cast gives the null a Shader pointer type; Create then falls back to the default sprite
    // shader.
    Material* m = Material::Create(static_cast<Shader*>(nullptr));
    EXPECT_EQ(m->GetShader()->Name(), "Sprites/Default");
    m->SetFloat("_Threshold", 0.42f);
    m->SetVector("_Size", {36, 80, 1 / 36.0f, 1 / 80.0f});
    m->SetColor("_Flash", {1, 0.5f, 0, 0.25f});
    m->SetFloat("_Threshold", 0.5f);
    // Four sets were made, but _Threshold was set twice, which leaves three names.
    EXPECT_EQ(m->Properties().size(), 3u) << "setting again reuses the slot";
    EXPECT_EQ(m->GetFloat("_Threshold"), 0.5f);
    EXPECT_EQ(m->GetVector("_Size").y, 80);
    EXPECT_EQ(m->GetColor("_Flash"), (Color{1, 0.5f, 0, 0.25f}));
    EXPECT_EQ(m->GetColor("_Unset"), (Color{1, 1, 1, 1}));
    EXPECT_EQ(m->GetTexture("_MainTex"), nullptr);
}

TEST_F(AssetTest, ShaderFilesParseIntoPasses) {
    Shader* add = Shader::Find("Shaders/LumoAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(Shader::Find("Shaders/LumoAdd"), add) << "cached by name";
    ASSERT_EQ(add->PassCount(), 1);
    EXPECT_TRUE(add->Passes()[0].blend);
    EXPECT_EQ(add->Passes()[0].dst, BlendFactor::One);
    // GLSL wants the version directive ahead of any other code, so nothing may be put before it.
    EXPECT_EQ(add->Passes()[0].fragmentSource.rfind("#version 300 es", 0), 0u);

    // The blend line comes after @pass, so it belongs to the second pass and the first stays
    // unblended.
    Shader* two = Shader::FromSource("t", "@vertex\nV\n@fragment\nF0\n@pass\n@blend one one\n@fragment\nF1\n");
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->PassCount(), 2);
    EXPECT_EQ(two->Passes()[1].vertexSource, "V\n") << "a pass without a vertex stage reuses the previous one";
    EXPECT_EQ(two->Passes()[1].fragmentSource, "F1\n");
    EXPECT_FALSE(two->Passes()[0].blend);
}

TEST_F(AssetTest, BadShadersAreRefusedWithALogLine) {
    // The second case has both stages, so its blend factors are the one thing left to refuse.
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"@vertex\nV\n", "no fragment stage"},
        {"@blend sideways up\n@vertex\nV\n@fragment\nF\n", "unknown blend"},
        {"@geometry\n", "unknown directive"},
    };
    for (const Case& c : cases) {
        // Cleared per case, because the count below must be exactly one line for this shader.
        logs.clear();
        EXPECT_EQ(Shader::FromSource("bad", c.text), nullptr) << c.why;
        ASSERT_EQ(logs.size(), 1u) << c.why;
        EXPECT_EQ(logs[0].rfind("[Shader]", 0), 0u);
    }
    logs.clear();
    EXPECT_EQ(Shader::Find("Shaders/NoSuchShader"), nullptr);
    EXPECT_EQ(logs.size(), 1u);
}

// Points the resource root at a private folder, so the tests decide which files exist.
class ResourceFilesTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("lumo_assets_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "Audio");
        std::filesystem::create_directories(dir / "Art");
        saved = Resources::Root();
        Resources::SetRoot(dir.string());
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the root is put back before its folder disappears, and the base
        // teardown runs last.
        Resources::SetRoot(saved);
        std::filesystem::remove_all(dir);
        AssetTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the test loads them.
        std::ofstream(dir / rel, std::ios::binary) << bytes;
    }
    std::filesystem::path dir;
    std::string saved;
};

// Writes the low n bytes of v, least significant first, as WAV fields need: Le(22050, 4) gives 22
// 56 00 00 in hex.
std::string Le(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

TEST_F(ResourceFilesTest, OptionalResourcesMayBeAbsentOrBroken) {
    EXPECT_EQ(Resources::LoadSprite("Art/bg"), nullptr);
    EXPECT_EQ(Resources::LoadAudioClip("Audio/boom"), nullptr);
    EXPECT_TRUE(logs.empty()) << "absent optional resources are not an error";
    Write("Art/bg.png", "not a png");
    Write("Audio/boom.wav", "RIFF\x04\0\0\0WAVE");
    // These names failed to load a moment ago, and the two log lines show that the new files are
    // really opened: a miss is not remembered.
    EXPECT_EQ(Resources::LoadSprite("Art/bg"), nullptr);
    EXPECT_EQ(Resources::LoadAudioClip("Audio/boom"), nullptr);
    EXPECT_EQ(logs.size(), 2u) << "a file that exists but cannot be read is logged";
}

TEST_F(ResourceFilesTest, WavClipsAreMixedDownToMono) {
    // 16-bit stereo, 22050 Hz, two frames: (16384, 0) and (-32768, -32768).
    std::string data = Le(16384, 2) + Le(0, 2) + Le(0x8000, 2) + Le(0x8000, 2);
    // Field order is fixed by the format: PCM, two channels, sample rate, bytes per second, 4
    // bytes per frame, 16 bits per sample.
    std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(2, 2) + Le(22050, 4) + Le(22050 * 4, 4) + Le(4, 2) + Le(16, 2);
    std::string body = "WAVE" + fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
    Write("Audio/hit.wav", "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body);
    AudioClip* c = Resources::LoadAudioClip("Audio/hit");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Frequency(), 22050);
    ASSERT_EQ(c->SampleCount(), 2);
    // The channels are averaged and scaled by 32768: (16384 + 0) / 2 / 32768 = 0.25, and two
    // channels at -32768 give -1.
    EXPECT_FLOAT_EQ(c->Samples()[0], 0.25f);
    EXPECT_FLOAT_EQ(c->Samples()[1], -1.0f);
    EXPECT_EQ(Resources::LoadAudioClip("Audio/hit"), c) << "cached";
}

}  // namespace
}  // namespace lumo
