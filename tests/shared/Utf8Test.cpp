#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shared/Utf8.h"

namespace lumo {
namespace {

// The one encoder serves the game's text and MiniJson: they differ only on surrogates, which
// MiniJson keeps (a lone \u escape reads into one) and everything else replaces.
TEST(Utf8, AppendEncodesAndReplacesWhatIsNotACharacter) {
    struct Case {
        uint32_t cp;
        std::string plain, keeping;
    };
    const Case cases[] = {
        {0x41, "A", "A"},
        {0x7F, "\x7F", "\x7F"},
        {0xE9, "\xC3\xA9", "\xC3\xA9"},
        {0x7FF, "\xDF\xBF", "\xDF\xBF"},
        {0x20AC, "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {0xD800, "\xEF\xBF\xBD", "\xED\xA0\x80"},
        {0xDFFF, "\xEF\xBF\xBD", "\xED\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string plain, keeping;
        Utf8::Append(plain, c.cp);
        Utf8::AppendKeepingSurrogates(keeping, c.cp);
        EXPECT_EQ(plain, c.plain) << std::hex << c.cp;
        EXPECT_EQ(keeping, c.keeping) << std::hex << c.cp;
        EXPECT_TRUE(Utf8::IsValid(plain)) << std::hex << c.cp;
    }
}

}  // namespace
}  // namespace lumo
