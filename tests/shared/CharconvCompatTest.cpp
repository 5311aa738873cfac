/*
 * Holds CharconvCompat::ToChars to the text of std::to_chars for doubles and floats. Both are
 * printed into a local buffer and compared as strings, first for chosen edge values, then for
 * pseudo-random ones from a fixed seed. A last test covers a buffer that is too short.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <algorithm>
#include <cstddef>

#include "charconv-compat.h"

namespace lumo {
namespace {

// The browser build writes numbers into saves and server text with its own to_chars: the text
// must be the native library's, character for character, or a save would read differently.
std::string Text(const char* from, const char* to) {
    // An end before the start gives an empty text, since a negative length cast to size_t would
    // become huge.
    return std::string(std::string_view(from, static_cast<size_t>(std::max<std::ptrdiff_t>(0, to - from))));
}

std::string Native(double v, int form) {
    // The largest double takes 309 digits in fixed form and the tiniest ones over 320 characters,
    // hence 400.
    char buf[400];
    const auto r = form == 0   ? std::to_chars(buf, buf + sizeof buf, v)
                   : form == 1 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
                               : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return Text(buf, r.ptr);
}

std::string Compat(double v, int form, int digits = 17) {
    char buf[400];
    return Text(buf, CharconvCompat::ToChars(buf, buf + sizeof buf, v, digits, form).ptr);
}

TEST(CharconvCompat, WritesWhatTheNativeLibraryWrites) {
    const double fixedValues[] = {0.0, -0.0, 1.0, 0.1, 100000.0, 0.0001, 1e-5, 1.5e20, 123456789012345.67,
                                  5e-324, 1.7976931348623157e308, 2.5, -7.25, 1e15, 1e21, 1e22};
    for (const double v : fixedValues)
        for (int form = 0; form < 3; ++form) EXPECT_EQ(Compat(v, form), Native(v, form)) << v << " form " << form;
    std::mt19937_64 g(7);
    for (int i = 0; i < 20000; ++i) {
        double v = 0;
        const uint64_t bits = g();
        if (i % 3 == 0) {
            // Raw bits reach subnormals and extreme exponents, but also infinities and NaN, which
            // are skipped below.
            std::memcpy(&v, &bits, sizeof v);
        } else if (i % 3 == 1) {
            v = static_cast<double>(static_cast<int64_t>(bits % 100000000)) / static_cast<double>(1 + g() % 1000);
        } else {
            v = static_cast<double>(bits % 1000000000000ull);
        }
        if (!std::isfinite(v)) continue;
        EXPECT_EQ(Compat(v, 0), Native(v, 0)) << v;
        EXPECT_EQ(Compat(v, 1), Native(v, 1)) << v;
        EXPECT_EQ(Compat(v, 2), Native(v, 2)) << v;
        const float f = static_cast<float>(v);
        if (std::isfinite(f)) {
            char buf[64];
            const auto r = std::to_chars(buf, buf + sizeof buf, f);
            // Widening a float is exact, so the digit limit makes the difference: 9 digits
            // identify any float, while 17 would print 0.1f as 0.10000000149011612.
            EXPECT_EQ(Compat(static_cast<double>(f), 0, 9), Text(buf, r.ptr)) << f;
        }
    }
}

TEST(CharconvCompat, ASmallBufferIsRefused) {
    char buf[4];
    const auto r = CharconvCompat::ToChars(buf, buf + sizeof buf, 3.14159, 17, 0);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    // As with std::to_chars, a result that does not fit leaves the pointer at the end of the
    // buffer.
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

}  // namespace
}  // namespace lumo
