/*
 * Checks, decodes, encodes and measures UTF-8 text. SequenceLength decides what is well formed;
 * the other readers rest on it, mostly through Next, which turns a malformed byte into U+FFFD and
 * moves on by one, so their loops end on any input. Nothing here keeps state, and indexes are byte
 * offsets into the caller's text.
 */
#include "shared/Utf8.h"

#include <cstdint>

namespace lumo::Utf8 {

size_t SequenceLength(std::string_view s, size_t i) {
    const auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b = at(i);
    if (b < 0x80) return 1;
    size_t n = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms. The narrowed second
    // byte does the rest: E0 needs A0 or more (U+0800 up), ED stops at 9F (below the surrogates),
    // F0 needs 90 or more (U+10000 up) and F4 stops at 8F (U+10FFFF).
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (n > s.size() - i) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; k++)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

bool IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

uint32_t Next(std::string_view s, size_t& i) {
    const size_t n = SequenceLength(s, i);
    const auto b = static_cast<uint8_t>(s[i]);
    if (n == 0) {
        ++i;
        return 0xFFFD;
    }
    // The masks drop the length bits of the lead byte. For C3 A9 this gives 3, then 3 << 6 | 0x29
    // = 0xE9.
    uint32_t cp = n == 1 ? b : n == 2 ? b & 0x1Fu : n == 3 ? b & 0x0Fu : b & 0x07u;
    for (size_t k = 1; k < n; k++) cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3Fu);
    i += n;
    return cp;
}

void Append(std::string& out, uint32_t cp) {
    AppendKeepingSurrogates(out, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
}

void AppendKeepingSurrogates(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) Next(s, i);
    return n;
}

size_t PrefixBytes(std::string_view s, size_t chars) {
    size_t i = 0;
    for (size_t n = 0; n < chars && i < s.size(); ++n) Next(s, i);
    return i;
}

size_t Utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) units += Next(s, i) > 0xFFFF ? 2 : 1;
    return units;
}

size_t PrefixBytesUtf16(std::string_view s, size_t units) {
    size_t i = 0, used = 0;
    while (i < s.size()) {
        size_t next = i;
        const size_t n = Next(s, next) > 0xFFFF ? 2 : 1;
        // With units = 2, "a" followed by an emoji stops after one byte: 1 + 2 > 2, and a
        // surrogate pair is not split.
        if (used + n > units) break;
        used += n;
        i = next;
    }
    return i;
}

// The candidate start counts only if its sequence ends exactly at i. For C3 A9 and i = 2, k goes
// back to 0, the length 2 matches and 0 is returned.
size_t PreviousStart(std::string_view s, size_t i) {
    if (i == 0) return 0;
    size_t k = i - 1;
    while (k > 0 && i - k < 4 && (static_cast<uint8_t>(s[k]) & 0xC0) == 0x80) --k;
    // A malformed tail steps back one byte at a time, as Next reads it.
    return SequenceLength(s, k) == i - k ? k : i - 1;
}

}  // namespace lumo::Utf8
