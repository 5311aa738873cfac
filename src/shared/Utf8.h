#pragma once
#include <cstddef>
#include <string_view>

namespace lumo::Utf8 {

// Length (1 to 4) of the well-formed UTF-8 sequence that starts at s[i], or 0 when none does:
// a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, or a
// sequence cut off by the end of s.
size_t SequenceLength(std::string_view s, size_t i);

bool IsValid(std::string_view s);

}  // namespace lumo::Utf8
