#pragma once
// The browser build's C++ library (emscripten 3.1.6's libc++) has no floating-point to_chars.
// These give the same text as the standard's: the shortest digits that read back to the same
// value, in plain (the shorter of fixed and scientific, fixed on a tie), fixed or scientific
// form. Force-included into the browser build only; the native build uses its library's own,
// and a native test checks that the two write the same text.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace lumo::CharconvCompat {

// The shortest "%.*e" text that reads back as v.
inline std::string Shortest(double v, int maxDigits) {
    char buf[64];
    for (int p = 1; p < maxDigits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, v);
        if (maxDigits > 9 ? std::strtod(buf, nullptr) == v : std::strtof(buf, nullptr) == static_cast<float>(v))
            return buf;
    }
    std::snprintf(buf, sizeof buf, "%.*e", maxDigits - 1, v);
    return buf;
}

inline std::string Fixed(const std::string& sci) {
    const size_t e = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + e + 1);
    std::string out, digits;
    for (size_t i = 0; i < e; ++i) {
        if (sci[i] == '-') out.push_back('-');
        else if (sci[i] != '.') digits.push_back(sci[i]);
    }
    const int n = static_cast<int>(digits.size());
    if (exponent >= n - 1) {
        out.append(digits).append(static_cast<size_t>(exponent - n + 1), '0');
    } else if (exponent < 0) {
        out.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
    } else {
        out.append(digits, 0, static_cast<size_t>(exponent + 1)).append(1, '.').append(digits, static_cast<size_t>(exponent + 1));
    }
    return out;
}

inline std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

inline std::to_chars_result ToChars(char* first, char* last, double v, int maxDigits, int form) {
    if (std::isnan(v)) return Put(first, last, std::signbit(v) ? "-nan" : "nan");
    if (std::isinf(v)) return Put(first, last, v < 0 ? "-inf" : "inf");
    const std::string sci = Shortest(v, maxDigits);
    if (form == 1) return Put(first, last, sci);
    // From 2^53 (2^24 for float) on every value is an integer, and the library prints it exactly.
    const double integral = maxDigits > 9 ? 9007199254740992.0 : 16777216.0;
    std::string fixed;
    if (std::fabs(v) >= integral) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        fixed = buf;
    } else {
        fixed = Fixed(sci);
    }
    if (form == 2) return Put(first, last, fixed);
    return Put(first, last, fixed.size() <= sci.size() ? fixed : sci);
}

}  // namespace lumo::CharconvCompat

// The browser build's library lacks these overloads; elsewhere (the native test that compares
// the two) the library's own stand.
#ifdef __EMSCRIPTEN__
namespace std {
inline to_chars_result to_chars(char* first, char* last, double v) {
    return lumo::CharconvCompat::ToChars(first, last, v, 17, 0);
}
inline to_chars_result to_chars(char* first, char* last, float v) {
    return lumo::CharconvCompat::ToChars(first, last, static_cast<double>(v), 9, 0);
}
inline to_chars_result to_chars(char* first, char* last, double v, chars_format fmt) {
    return lumo::CharconvCompat::ToChars(first, last, v, 17,
                                         fmt == chars_format::scientific ? 1 : fmt == chars_format::fixed ? 2 : 0);
}
}  // namespace std
#endif
