// SaveManager::FromJson on arbitrary file text: never crashes (deep nesting included), every
// record it gives is repaired and bounded (counts, stars, levels, numbers past their range), and writing it gives text that reads back to the same
// record, byte for byte in every string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "battle/Balance.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"

// Save files that nest deeply or hold long lists need more than libFuzzer's default 4 KB to be
// expressed: take inputs up to 64 KB unless the command line says otherwise.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; i++)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
    static char maxLen[] = "-max_len=65536";
    static char** args = new char*[static_cast<size_t>(*argc) + 2];
    for (int i = 0; i < *argc; i++) args[i] = (*argv)[i];
    args[*argc] = maxLen;
    args[*argc + 1] = nullptr;
    *argc += 1;
    *argv = args;
    return 0;
}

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
    if (d.version != 1 || d.items.size() != 3 || d.upgrades.size() != 4 || d.coins < 0) std::abort();
    if (d.level < 1 || d.level > lumo::Balance::Levels + 1 || d.stars.size() > static_cast<size_t>(lumo::Balance::Levels))
        std::abort();
    for (const int n : d.items)
        if (n < 0) std::abort();
    for (const int u : d.upgrades)
        if (u < 0 || u > lumo::Balance::UpgradeMax) std::abort();
    for (const int s : d.stars)
        if (s < 0 || s > lumo::SaveManager::MaxStars) std::abort();
    if (d.runsPlayed < 0 || d.endlessBest < 0) std::abort();
    (void)d.TotalStars();
    (void)d.HasProgress();
    (void)d.Loadout();
    const auto again = lumo::SaveManager::FromJson(lumo::SaveManager::ToJson(d));
    if (!again || !(*again == d)) std::abort();
    return 0;
}
