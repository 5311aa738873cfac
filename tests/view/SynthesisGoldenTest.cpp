#include <gtest/gtest.h>

#include "view/Sfx.h"
#include "view/TexGen.h"

namespace lumo {
namespace {

// FNV-1a over the raw bytes: one changed sample or pixel anywhere changes the digest.
constexpr uint64_t FnvStart = 1469598103934665603ull;
uint64_t Digest(const void* data, size_t bytes, uint64_t h = FnvStart) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; i++) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Pinned digests of what the game synthesises at start, the same from GCC and Clang, debug and
// release. They change only when a recipe, the seeded generator or the float arithmetic changes;
// update them deliberately when a recipe changes on purpose.
TEST(SynthesisGolden, ClipsAreTheSameOnEveryRun) {
    uint64_t all = FnvStart;
    uint64_t music = 0;
    for (const auto& [name, s] : Sfx::BuildClips()) {
        all = Digest(s.data(), s.size() * sizeof(float), all);
        if (name == "music") music = Digest(s.data(), s.size() * sizeof(float));
    }
    EXPECT_EQ(music, 0x204f0be346e209d9ull);
    EXPECT_EQ(all, 0x2fec9fc966331a31ull);
}

TEST(SynthesisGolden, IconsAndSkylineAreTheSameOnEveryRun) {
    uint64_t icons = FnvStart;
    for (const auto& n : TexGen::IconNames()) {
        const auto px = TexGen::IconPixels(n);
        icons = Digest(px.data(), px.size() * sizeof(Color32), icons);
    }
    EXPECT_EQ(icons, 0xfd138bb2aca3032bull);
    const auto sky = TexGen::SkylinePixels();
    EXPECT_EQ(Digest(sky.data(), sky.size() * sizeof(Color32)), 0x0c0e5ef2309d2050ull);
}

}  // namespace
}  // namespace lumo
