// RewardParser on arbitrary server text: the lenient reader never fails, and every list either
// mode returns names known items once each with amounts 1..2147483647.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "progress/ItemIds.h"
#include "progress/MiniJson.h"
#include "progress/RewardParser.h"
#include "shared/Log.h"

namespace {

void Check(const std::vector<lumo::Reward>& list) {
    for (size_t i = 0; i < list.size(); i++) {
        if (!lumo::ItemIds::IsKnown(list[i].itemId) || list[i].amount < 1) std::abort();
        for (size_t j = 0; j < i; j++)
            if (list[j].itemId == list[i].itemId) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        lumo::Log::SetCapture([](lumo::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(lumo::RewardParser::ParseServer(text));
    if (const auto node = lumo::MiniJson::TryParse(text)) {
        const auto strict = lumo::RewardParser::ParseStrict(*node);
        Check(strict.rewards);
        if (strict.ok != strict.error.empty()) std::abort();
    }
    return 0;
}
