/*
 * Converts between UTF-8 JSON text and JsonValue trees. Parse gives the text to a
 * recursive-descent Parser, which moves one byte index forward and throws FormatError at the first
 * problem; the TryParse forms turn that exception into an empty optional. Serialize walks a tree
 * and appends compact text to a single string, marking doubles so that they read back as doubles.
 * DecodeAt serves the reader's white-space skipping, its error positions and IsBlank.
 */
#include "progress/MiniJson.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "shared/Utf8.h"

namespace lumo::MiniJson {

namespace {

// The defaults are the answer for a malformed byte: the replacement character with length 1, so a
// caller can step past just that byte.
struct Utf8Char {
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    bool valid = false;
};

bool IsCont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one character at pos. Surrogate code points in their three-byte form count as valid
// because the reader itself produces them for lone \u escapes.
Utf8Char DecodeAt(std::string_view s, size_t pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    const size_t left = s.size() - pos;
    // Call only for a k below left; the conditions below test left first for that reason. The
    // caller must also pass a pos inside the text.
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[pos + k]); };
    if (b0 < 0x80) return {b0, 1, true};
    // Lead bytes C0 and C1 are left out because they could only spell ASCII in two bytes. Example:
    // C3 A9 gives 3 << 6 | 0x29, which is 0xE9.
    if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && IsCont(at(1)))
        return {static_cast<uint32_t>(b0 & 0x1F) << 6 | (at(1) & 0x3F), 2, true};
    if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && IsCont(at(1)) && IsCont(at(2))) {
        // A smaller second byte would encode a value below 0x800, which belongs in two bytes.
        if (b0 == 0xE0 && at(1) < 0xA0) return {};
        return {static_cast<uint32_t>(b0 & 0x0F) << 12 | static_cast<uint32_t>(at(1) & 0x3F) << 6 | (at(2) & 0x3F),
                3, true};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && IsCont(at(1)) && IsCont(at(2)) && IsCont(at(3))) {
        // The second byte's limits keep the value from 0x10000, below which three bytes are
        // enough, up to 0x10FFFF, the end of Unicode.
        if (b0 == 0xF0 && at(1) < 0x90) return {};
        if (b0 == 0xF4 && at(1) > 0x8F) return {};
        return {static_cast<uint32_t>(b0 & 0x07) << 18 | static_cast<uint32_t>(at(1) & 0x3F) << 12 |
                    static_cast<uint32_t>(at(2) & 0x3F) << 6 | (at(3) & 0x3F),
                4, true};
    }
    return {};
}

// Wider than standard JSON, which allows only space, tab, line feed and carriage return.
bool IsUnicodeWhite(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Deliberately loose: it only finds where a number's run of characters ends. "1-2" is gathered
// whole and then refused as one bad number.
bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// -?(digits(.digits*)?|.digits)([eE][+-]?digits)? : what a decimal double parser accepts.
bool IsDecimalDouble(std::string_view t) {
    size_t k = 0;
    auto digits = [&] {
        const size_t from = k;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') k++;
        return k - from;
    };
    if (k < t.size() && t[k] == '-') k++;
    // Digits on both sides of the point are counted together, so "5." and "-.5" pass while "-."
    // does not.
    size_t mantissa = digits();
    if (k < t.size() && t[k] == '.') {
        k++;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        k++;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) k++;
        if (digits() == 0) return false;
    }
    // Anything left over refuses the text: "1.2.3" stops at the second point.
    return k == t.size();
}

locale_t CLocale() {
    // Created on first use and kept from then on. It makes strtod_l read '.' as the decimal point
    // whatever locale the program has set.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Works on a view, so the text must outlive the parser. The index i is a byte offset; each reading
// method starts at its value and leaves i just past it.
class Parser {
public:
    explicit Parser(std::string_view text) : s(text) {}

    size_t Position() const { return i; }
    bool AtEnd() const { return i >= s.size(); }

    JsonValue ParseDocument() {
        JsonValue v = ReadValue(0);
        // White space may follow the value but nothing else may: "1 2" fails at position 2.
        SkipWhite();
        if (!AtEnd()) Fail("trailing characters at " + At(i));
        return v;
    }

private:
    std::string_view s;
    size_t i = 0;

    [[noreturn]] void Fail(const std::string& message) const { throw FormatError(message); }

    // The UTF-16 position of a byte offset.
    std::string At(size_t byte) const {
        // A four-byte character counts as two units, and any other character or malformed byte as
        // one. After a quoted four-byte character the byte offset is 6 and the position 4. The
        // count starts from the beginning each time, which is affordable because only error
        // messages ask for it.
        size_t units = 0;
        for (size_t k = 0; k < byte && k < s.size();) {
            const Utf8Char c = DecodeAt(s, k);
            units += c.valid && c.len == 4 ? 2 : 1;
            k += c.valid ? c.len : 1;
        }
        return std::to_string(units);
    }

    std::string CharText(size_t pos) const {
        // Decodes the whole character, so a message never shows just the first byte of a longer
        // one.
        const Utf8Char c = DecodeAt(s, pos);
        std::string out;
        Utf8::AppendKeepingSurrogates(out, c.valid ? c.cp : 0xFFFD);
        return out;
    }

    void SkipWhite() {
        while (i < s.size()) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b < 0x80) {
                if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
                    i++;
                    continue;
                }
                return;
            }
            // Only bytes from 0x80 up need decoding. A malformed byte is not skipped, so the
            // caller meets it and reports it.
            const Utf8Char c = DecodeAt(s, i);
            if (!c.valid || !IsUnicodeWhite(c.cp)) return;
            i += c.len;
        }
    }

    void Expect(char c) {
        SkipWhite();
        if (i < s.size() && s[i] == c) {
            i++;
            return;
        }
        Fail(std::string("expected '") + c + "' at " + At(i));
    }

    // The next non-white character, stepped past.
    char Next() {
        SkipWhite();
        if (AtEnd()) Fail("unexpected end");
        return s[i++];
    }

    JsonValue ReadValue(int depth) {
        SkipWhite();
        if (AtEnd()) Fail("unexpected end");
        const char c = s[i];
        if (c == '"') return JsonValue(ReadString());
        if (c == '[' || c == '{') {
            // The depth is the number of lists and maps already open, so MaxDepth of them may nest
            // and one more fails. This bounds the recursion and with it the stack.
            if (depth >= MaxDepth) Fail("nesting too deep at " + At(i));
            return c == '[' ? ReadList(depth + 1) : ReadMap(depth + 1);
        }
        if (c == 't') return ReadLiteral("true", JsonValue(true));
        if (c == 'f') return ReadLiteral("false", JsonValue(false));
        if (c == 'n') return ReadLiteral("null", JsonValue());
        if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber();
        Fail("unexpected '" + CharText(i) + "' at " + At(i));
    }

    JsonValue ReadLiteral(std::string_view word, JsonValue value) {
        // Only the word itself is compared. In "truex" the literal is accepted and the x is then
        // refused by whoever reads on.
        if (s.substr(i, word.size()) != word) Fail("expected " + std::string(word) + " at " + At(i));
        i += word.size();
        return value;
    }

    JsonValue ReadMap(int depth) {
        Expect('{');
        JsonMap map;
        SkipWhite();
        // The empty map is handled before the loop because the loop demands a key on each pass,
        // which also makes a comma before the closing brace an error.
        if (i < s.size() && s[i] == '}') {
            i++;
            return JsonValue(std::move(map));
        }
        for (;;) {
            SkipWhite();
            if (AtEnd() || s[i] != '"') Fail("expected key at " + At(i));
            std::string key = ReadString();
            Expect(':');
            JsonValue value = ReadValue(depth);
            // A repeated key keeps its first place and takes the last value.
            map.Set(std::move(key), std::move(value));
            SkipWhite();
            // Next steps past the character, so its position is kept for the message.
            const size_t at = i;
            const char c = Next();
            if (c == ',') continue;
            if (c == '}') break;
            Fail("expected ',' or '}' at " + At(at));
        }
        return JsonValue(std::move(map));
    }

    JsonValue ReadList(int depth) {
        Expect('[');
        JsonList list;
        SkipWhite();
        // As with maps, only a list that is empty from the start may close here; after a comma a
        // value must follow.
        if (i < s.size() && s[i] == ']') {
            i++;
            return JsonValue(std::move(list));
        }
        for (;;) {
            list.push_back(ReadValue(depth));
            SkipWhite();
            const size_t at = i;
            const char c = Next();
            if (c == ',') continue;
            if (c == ']') break;
            Fail("expected ',' or ']' at " + At(at));
        }
        return JsonValue(std::move(list));
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::string ReadString() {
        Expect('"');
        std::string out;
        bool afterHighEscape = false;
        for (;;) {
            if (AtEnd()) Fail("unterminated string");
            const char c = s[i];
            if (c == '"') {
                i++;
                return out;
            }
            // Copying byte by byte is enough, since in well-formed UTF-8 a quote or backslash byte
            // never occurs inside a longer character.
            if (c != '\\') {
                out += c;
                i++;
                afterHighEscape = false;
                continue;
            }
            i++;
            if (AtEnd()) Fail("bad escape");
            const char e = s[i];
            bool high = false;
            switch (e) {
                case '"': out += '"'; break;
                case '/': out += '/'; break;
                case '\\': out += '\\'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    // Here i is on the 'u' and inside the text, so the subtraction cannot wrap
                    // below zero.
                    if (s.size() - (i + 1) < 4) Fail("bad unicode escape");
                    uint32_t unit = 0;
                    for (size_t k = 1; k <= 4; k++) {
                        const int d = HexDigit(s[i + k]);
                        if (d < 0) Fail("bad unicode escape");
                        unit = unit << 4 | static_cast<uint32_t>(d);
                    }
                    // Leaves i on the last hex digit; the shared step after the switch moves past
                    // it.
                    i += 4;
                    if (unit >= 0xDC00 && unit <= 0xDFFF && afterHighEscape) {
                        // Re-encode the pending high half together with this low half.
                        const auto b1 = static_cast<unsigned char>(out[out.size() - 2]);
                        const auto b2 = static_cast<unsigned char>(out[out.size() - 1]);
                        // A surrogate's top four bits are always D, so the two continuation bytes
                        // are enough to rebuild it. For the escapes d83d and de00, out ends in ED
                        // A0 BD, which gives D83D; the sum is then 0x10000 + 0xF400 + 0x200, or
                        // 0x1F600.
                        const uint32_t hi = 0xD000 | static_cast<uint32_t>(b1 & 0x3F) << 6 | (b2 & 0x3F);
                        out.resize(out.size() - 3);
                        Utf8::Append(out, 0x10000 + ((hi - 0xD800) << 10) + (unit - 0xDC00));
                    } else {
                        // A low half with no high escape before it is stored alone, and a second
                        // high half in a row becomes the new candidate for pairing.
                        Utf8::AppendKeepingSurrogates(out, unit);
                        high = unit >= 0xD800 && unit <= 0xDBFF;
                    }
                    break;
                }
                default: Fail("bad escape \\" + CharText(i));
            }
            i++;
            afterHighEscape = high;
        }
    }

    JsonValue ReadNumber() {
        const size_t start = i;
        if (s[i] == '-') i++;
        while (i < s.size() && IsNumberChar(s[i])) i++;
        const std::string_view text = s.substr(start, i - start);
        // Without a point or exponent the integer reading is tried first. 9223372036854775808 is
        // one too large for 64 bits, so it falls through and becomes a double. Leading zeros are
        // accepted: "007" reads as 7.
        if (text.find_first_of(".eE") == std::string_view::npos) {
            int64_t n = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
            if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return JsonValue(n);
        }
        if (IsDecimalDouble(text)) {
            // strtod_l needs a terminating zero, which a view into the text does not have.
            const std::string copy(text);
            char* end = nullptr;
            const double d = strtod_l(copy.c_str(), &end, CLocale());
            // The finite test refuses numbers such as 1e999, which overflow to infinity and could
            // not be written again.
            if (end == copy.c_str() + copy.size() && std::isfinite(d)) return JsonValue(d);
        }
        Fail("bad number " + std::string(text));
    }
};

void WriteString(std::string& out, const std::string& str) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (const char ch : str) {
        // Unsigned, because where char is signed the bytes from 0x80 up would be negative and pass
        // the test for control characters. As it is, they are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c < 32) {
                    out += "\\u00";
                    // The two hex digits of the byte: 0x1F gives 1 and f, so the escape ends in
                    // 001f. Backspace and form feed are written this way too.
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void WriteDouble(std::string& out, double d) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(d)) throw FormatError("cannot serialize non-finite double");
    char buf[40];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // and it ignores the locale. The buffer has room for the longest such text.
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    out += text;
    // "1" would read back as an integer.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void Write(std::string& out, const JsonValue& v) {
    if (v.IsNull()) {
        out += "null";
    } else if (v.IsBool()) {
        out += v.AsBool() ? "true" : "false";
    } else if (v.IsInt()) {
        out += std::to_string(v.AsInt());
    } else if (v.IsDouble()) {
        WriteDouble(out, v.AsDouble());
    } else if (v.IsString()) {
        WriteString(out, v.AsString());
    } else if (v.IsList()) {
        out += '[';
        bool first = true;
        for (const JsonValue& e : v.AsList()) {
            if (!first) out += ',';
            first = false;
            Write(out, e);
        }
        out += ']';
    } else if (v.IsMap()) {
        out += '{';
        bool first = true;
        // Entries come in insertion order, so parsing a text and writing it again keeps the order
        // of its keys.
        for (const auto& [key, value] : v.AsMap()) {
            if (!first) out += ',';
            first = false;
            WriteString(out, key);
            out += ':';
            Write(out, value);
        }
        out += '}';
    } else {
        throw FormatError(std::string("cannot serialize ") + v.TypeName());
    }
}

}  // namespace

// The parser is temporary and the tree holds its own strings, so the text may go away once this
// returns.
JsonValue Parse(std::string_view json) { return Parser(json).ParseDocument(); }

JsonValue Parse(const char* json) {
    // Checked first because building a string_view from a null pointer is undefined.
    if (json == nullptr) throw FormatError("null json");
    return Parse(std::string_view(json));
}

std::optional<JsonValue> TryParse(std::string_view json) {
    // Only FormatError becomes an empty result; other exceptions, such as running out of memory,
    // reach the caller.
    try {
        return Parse(json);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// A null pointer also ends as an empty result, through the exception Parse throws for it.
std::optional<JsonValue> TryParse(const char* json) {
    try {
        return Parse(json);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// Empty text counts as blank; a malformed byte does not.
bool IsBlank(std::string_view text) {
    for (size_t k = 0; k < text.size();) {
        const Utf8Char c = DecodeAt(text, k);
        if (!c.valid || !IsUnicodeWhite(c.cp)) return false;
        k += c.len;
    }
    return true;
}

// Throws FormatError when a double anywhere in the tree is not finite, and the text built so far
// is dropped.
std::string Serialize(const JsonValue& value) {
    std::string out;
    Write(out, value);
    return out;
}

}  // namespace lumo::MiniJson
