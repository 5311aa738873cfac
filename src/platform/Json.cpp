/*
 * Escapes backslashes, quotes and line breaks for text placed inside a JSON string; the caller
 * adds the surrounding quotes, and other bytes pass unchanged.
 */
#include "platform/Json.h"

namespace lumo::TarvoSDK::Json {

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace lumo::TarvoSDK::Json
