#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumo::Utf8 {

// Length (1 to 4) of the well-formed UTF-8 sequence that starts at s[i], or 0 when none does:
// a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, or a
// sequence cut off by the end of s.
size_t SequenceLength(std::string_view s, size_t i);

bool IsValid(std::string_view s);

// Decodes the character at s[i] and moves i past it; a malformed byte reads as U+FFFD and is
// skipped alone.
uint32_t Next(std::string_view s, size_t& i);
// Encodes codepoint; a surrogate or a value past U+10FFFF is written as U+FFFD.
void Append(std::string& out, uint32_t codepoint);
// The same, but a surrogate keeps its three-byte form: MiniJson reads a lone \u escape into one
// and must be able to write it back.
void AppendKeepingSurrogates(std::string& out, uint32_t codepoint);
// Characters (code points) in s.
size_t Length(std::string_view s);
// Bytes of the first `chars` characters of s (all of s when it has fewer).
size_t PrefixBytes(std::string_view s, size_t chars);
// UTF-16 code units of s, the length a text input or a server of the host counts (a character
// past U+FFFF counts two; a malformed byte one).
size_t Utf16Length(std::string_view s);
// Bytes of the longest prefix of whole characters that fits in `units` UTF-16 code units.
size_t PrefixBytesUtf16(std::string_view s, size_t units);
// Byte index where the character before byte i starts (0 at the start).
size_t PreviousStart(std::string_view s, size_t i);

}  // namespace lumo::Utf8
