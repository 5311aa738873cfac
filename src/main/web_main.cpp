// The browser game: the web host running the application on the page's canvas.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/BattleDevMode.h"
#include "engine/host/web/WebHost.h"
#include "engine/host/web/WebStorage.h"
#include "shared/Storage.h"

namespace {

constexpr const char* SaveFolder = "/save";

int NumberParameter(const std::string& name, int lo, int hi, int fallback) {
    const std::string v = lumo::WebHost::PageParameter(name);
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    return v.empty() || *end != '\0' || n < lo || n > hi ? fallback : static_cast<int>(n);
}

}  // namespace

int main() {
    lumo::Storage::SetDataFolder(SaveFolder);
    lumo::WebStorage::Mount(SaveFolder);
    // One prepared atlas serves both names the font is asked for by.
    std::error_code ec;
    std::filesystem::create_symlink("Display SDF.sdf", "/assets/Fonts/Play-Bold.sdf", ec);
    lumo::DevBattleOptions battle;
    battle.level = NumberParameter("level", 1, 101, 1);
    battle.seed = NumberParameter("seed", -2147483647, 2147483647, 1);
    battle.autopilot = lumo::WebHost::PageParameter("autopilot") == "1";
    return lumo::WebHost::Run({}, [battle] { lumo::BuildDevBattle(battle); });
}
