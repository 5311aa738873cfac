#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "progress/JsonValue.h"

namespace lumo {

// The one error kind of the JSON reader and writer.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

// The game's own reader and writer for text from the server and the platform SDK.
//
// Text is UTF-8. The positions in error messages count UTF-16 code units, as the other side of
// these documents counts them: a character of one to three UTF-8 bytes is one unit, a character
// of four bytes is two, and each byte that does not start a well-formed UTF-8 sequence is one
// (it would decode to U+FFFD). A character quoted in a message is written in UTF-8, a malformed
// byte as U+FFFD.
//
// Strings: raw bytes are copied unchanged. A \uXXXX escape appends that UTF-16 code unit in
// UTF-8; a high-surrogate escape directly followed by a low-surrogate escape becomes the one
// four-byte character they encode, and a lone surrogate is kept as its three-byte form, so that
// writing the string reproduces the escape's code unit.
//
// Nesting deeper than MaxDepth lists and maps fails with "nesting too deep at " + the position,
// so hostile input cannot exhaust the stack. A number that overflows a double fails as a bad
// number (it has no JSON form to write back).
namespace MiniJson {

inline constexpr int MaxDepth = 256;

// Throws FormatError. A null pointer fails with "null json".
JsonValue Parse(std::string_view json);
JsonValue Parse(const char* json);

// The value, or nothing when Parse throws FormatError; other exceptions pass through.
std::optional<JsonValue> TryParse(std::string_view json);
std::optional<JsonValue> TryParse(const char* json);

// True when text is empty or holds only the white space the reader skips between tokens.
bool IsBlank(std::string_view text);

// Compact JSON text. A double is written so that it reads back as the same double (always with a
// '.' or an exponent, so it stays a double); a NaN or infinity throws FormatError.
std::string Serialize(const JsonValue& value);

}  // namespace MiniJson
}  // namespace lumo
