/*
 * Turns event payload text into a map and reads single values from it, falling back to empty or
 * false so that handlers need no checks for missing keys.
 */
#include "platform/SdkPayload.h"

#include <charconv>

#include "progress/MiniJson.h"

namespace lumo::TarvoSDK::SdkPayload {

JsonMap Parse(std::string_view payloadJson) {
    std::optional<JsonValue> v = MiniJson::TryParse(payloadJson);
    if (!v || !v->IsMap()) return {};
    return v->AsMap();
}

std::string Str(const JsonMap& map, std::string_view key) {
    const JsonValue* v = map.Find(key);
    if (!v || v->IsNull()) return {};
    if (v->IsString()) return v->AsString();
    if (v->IsBool()) return v->AsBool() ? "True" : "False";
    if (v->IsInt()) return std::to_string(v->AsInt());
    if (v->IsDouble()) {
        char buf[32];
        // Writes the shortest text that reads back as the same double, at most 24 characters,
        // regardless of locale. No terminator is added, so r.ptr marks the end.
        const auto r = std::to_chars(buf, buf + sizeof buf, v->AsDouble());
        return std::string(buf, r.ptr);
    }
    return MiniJson::Serialize(*v);
}

bool Bool(const JsonMap& map, std::string_view key) {
    const JsonValue* v = map.Find(key);
    return v && v->IsBool() && v->AsBool();
}

}  // namespace lumo::TarvoSDK::SdkPayload
