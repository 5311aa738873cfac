/*
 * Appends floats and quoted strings to JSON text owned by the caller, which writes the keys,
 * commas and brackets around them.
 */
#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lumo {

void AppendFloat(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (const char ch : s) {
        // Where char is signed, bytes from 0x80 up would be negative, pass the control-character
        // test and be escaped instead of copied through.
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += ch;
        }
    }
    out += '"';
}

}  // namespace lumo
