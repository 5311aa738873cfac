#pragma once
#include <string>
#include <string_view>

#include "progress/JsonValue.h"

namespace lumo::TarvoSDK::SdkPayload {

// The payload's JSON object, or an empty map when the text does not parse or is not an object.
JsonMap Parse(std::string_view payloadJson);
// The value as invariant text ("True"/"False" for booleans, compact JSON for lists and maps),
// or empty when the key is missing or null.
std::string Str(const JsonMap& map, std::string_view key);
// True only for the boolean true.
bool Bool(const JsonMap& map, std::string_view key);

}  // namespace lumo::TarvoSDK::SdkPayload
