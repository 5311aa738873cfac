#pragma once
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumo::TarvoSDK::Json {

// Backslash, double quote, line feed and carriage return; nothing else.
std::string Escape(std::string_view text);

namespace detail {
inline void Value(std::string& out, std::string_view s) {
    out += '"';
    out += Escape(s);
    out += '"';
}
inline void Value(std::string& out, const std::string& s) { Value(out, std::string_view(s)); }
inline void Value(std::string& out, const char* s) {
    if (s) Value(out, std::string_view(s));
    else out += "null";
}
inline void Value(std::string& out, bool b) { out += b ? "true" : "false"; }
inline void Value(std::string& out, std::nullptr_t) { out += "null"; }
template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, bool> && !std::is_convertible_v<T, std::string_view>)
void Value(std::string& out, const T& v) {
    std::ostringstream text;
    text << v;
    out += text.str();
}

inline void Pairs(std::string&, bool) {}
template <typename V, typename... Rest>
void Pairs(std::string& out, bool first, std::string_view key, const V& value, const Rest&... rest) {
    if (!first) out += ',';
    // Keys are the package's own names and go out unescaped.
    out += '"';
    out += key;
    out += "\":";
    Value(out, value);
    Pairs(out, false, rest...);
}
}  // namespace detail

// A JSON object from alternating keys and values: Object("ok", false, "errorCode", "X").
template <typename... Args>
std::string Object(const Args&... keysAndValues) {
    static_assert(sizeof...(Args) % 2 == 0, "Json::Object takes keys and values in pairs");
    std::string out = "{";
    detail::Pairs(out, true, keysAndValues...);
    out += '}';
    return out;
}

}  // namespace lumo::TarvoSDK::Json
