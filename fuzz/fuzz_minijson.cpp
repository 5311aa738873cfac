// MiniJson::Parse on arbitrary bytes: only FormatError may come out, and whatever parses must
// write back to text that parses to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "progress/MiniJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = lumo::MiniJson::TryParse(text);
    if (!value) return 0;
    const std::string written = lumo::MiniJson::Serialize(*value);
    const auto again = lumo::MiniJson::TryParse(written);
    if (!again || !(*again == *value)) std::abort();
    if (lumo::MiniJson::Serialize(*again) != written) std::abort();
    return 0;
}
