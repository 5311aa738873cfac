/*
 * Turns each message into one bounded line of text and hands it to a single destination. Info,
 * Warning and Error only pick a level for Write, which runs Sanitize first and then calls the
 * capture sink if one is set, or else prints to stderr. Sanitize escapes before it measures, so
 * the length limit applies to the escaped text.
 */
#include "shared/Log.h"

#include <cstdint>
#include <cstdio>

#include "shared/Utf8.h"

namespace lumo::Log {

namespace {

// A function-local static is built on first use, so logging from another file's static initialiser
// still finds a constructed sink.
Sink& Capture() {
    static Sink sink;
    return sink;
}

// 700 and 200 of the 1000 bytes, which leaves 100 for the note between them.
constexpr size_t KeepHead = MaxLine * 7 / 10;
constexpr size_t KeepTail = MaxLine * 2 / 10;

void AppendHex(std::string& out, const char* form, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, form, value);
    out += buf;
}

bool IsLineSeparator(uint32_t cp) { return cp == 0x2028 || cp == 0x2029; }

// Marks, embeddings, overrides and isolates: a value holding one could reorder the rest of the
// line as a terminal shows it.
bool IsDirectionControl(uint32_t cp) {
    return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

std::string Escape(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
        const auto b = static_cast<uint8_t>(line[i]);
        const size_t n = Utf8::SequenceLength(line, i);
        if (n == 0) {
            // Only one byte is consumed, so decoding resumes at the very next byte.
            AppendHex(out, "\\x%02X", b);
            i++;
        } else if (n == 1) {
            if (b == '\n') out += "\\n";
            else if (b == '\r') out += "\\r";
            else if (b == '\t') out += "\\t";
            else if (b < 0x20 || b == 0x7F) AppendHex(out, "\\x%02X", b);
            else out += static_cast<char>(b);
            i++;
        } else {
            const std::string_view seq = line.substr(i, n);
            const bool c1 = n == 2 && b == 0xC2 && static_cast<uint8_t>(line[i + 1]) < 0xA0;
            size_t at = i;
            const uint32_t cp = Utf8::Next(line, at);
            if (c1) AppendHex(out, "\\u%04X", static_cast<uint8_t>(line[i + 1]));
            else if (IsLineSeparator(cp) || IsDirectionControl(cp)) AppendHex(out, "\\u%04X", cp);
            else out += seq;
            i += n;
        }
    }
    return out;
}

// Moves a cut back to the start of a UTF-8 sequence; the text is well-formed after Escape.
size_t CharStart(std::string_view s, size_t at) {
    while (at > 0 && at < s.size() && (static_cast<uint8_t>(s[at]) & 0xC0) == 0x80) at--;
    return at;
}

}  // namespace

std::string Sanitize(std::string_view line) {
    std::string out = Escape(line);
    if (out.size() <= MaxLine) return out;
    const size_t head = CharStart(out, KeepHead);
    const size_t tail = CharStart(out, out.size() - KeepTail);
    // For 1500 escaped bytes of ASCII, head is 700 and tail 1300: the note says 600 and the result
    // has 921 bytes.
    const std::string note = "...[" + std::to_string(tail - head) + " bytes cut]...";
    return out.substr(0, head) + note + out.substr(tail);
}

void SetCapture(Sink sink) { Capture() = std::move(sink); }

void Write(LogLevel level, std::string_view line) {
    const std::string safe = Sanitize(line);
    if (Capture()) {
        Capture()(level, safe);
        return;
    }
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    // The text is an argument, not the format, so a % in it prints as it is.
    std::fprintf(stderr, "%s: %s\n", tag, safe.c_str());
}

void Info(std::string_view line) { Write(LogLevel::Info, line); }
void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Error(std::string_view line) { Write(LogLevel::Error, line); }

}  // namespace lumo::Log
