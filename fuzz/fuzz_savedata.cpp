// SaveManager::FromJson on arbitrary file text: never throws, every record it gives is repaired,
// and writing it gives text that reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "battle/Balance.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        lumo::Log::SetCapture([](lumo::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto record = lumo::SaveManager::FromJson(text);
    if (!record) return 0;
    const lumo::SaveData& d = *record;
    if (d.version != 1 || d.items.size() != 3 || d.upgrades.size() != 4 || d.coins < 0 || d.level < 1) std::abort();
    for (const int n : d.items)
        if (n < 0) std::abort();
    for (const int u : d.upgrades)
        if (u < 0 || u > lumo::Balance::UpgradeMax) std::abort();
    (void)d.TotalStars();
    (void)d.HasProgress();
    (void)d.Loadout();
    const auto again = lumo::SaveManager::FromJson(lumo::SaveManager::ToJson(d));
    if (!again || !(*again == d)) std::abort();
    return 0;
}
