// The browser game: the web host running the application on the page's canvas. The page's
// address takes the desktop's developer options: ?level=N goes straight into level N,
// ?autoaim=1 lets it aim itself, ?dev-battle=1 opens the bare battle view.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/App.h"
#include "app/screens/GameScreen.h"
#include "app/screens/HomeScreen.h"
#include "battle/Battle.h"
#include "engine/core/GameClock.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "driver/BattleDevMode.h"
#include "engine/host/web/WebHost.h"
#include "engine/host/web/WebStorage.h"
#include "platform/TarvoSdkBridge.h"
#include "platform/desktop/DesktopHost.h"
#include "shared/Log.h"
#include "shared/Storage.h"
#include "ui/Modal.h"

namespace {

constexpr const char* SaveFolder = "/save";

int NumberParameter(const std::string& name, int lo, int hi, int fallback) {
    const std::string v = lumo::WebHost::PageParameter(name);
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    return v.empty() || *end != '\0' || n < lo || n > hi ? fallback : static_cast<int>(n);
}

// The first active object of that name on a canvas, found the way a player sees the screen.
lumo::Node* FindActive(lumo::Node* n, const std::string& name) {
    if (n->IsDestroyed() || !n->ActiveSelf()) return nullptr;
    if (n->Name() == name && lumo::Canvas::Of(n) && lumo::RectOf(n)) return n;
    for (int i = 0; i < n->ChildCount(); ++i)
        if (lumo::Node* found = FindActive(n->Child(i), name)) return found;
    return nullptr;
}

std::optional<lumo::Vec2> Locate(const std::string& name) {
    for (const auto& root : lumo::Scene::Roots()) {
        lumo::Node* n = FindActive(root.get(), name);
        if (!n) continue;
        lumo::Canvas* on = lumo::Canvas::Of(n);
        on->UpdateLayout();
        const lumo::Rect r = lumo::RectOf(n)->GetRect();
        const lumo::Vec3 world = n->WorldMatrix().MultiplyPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
        const lumo::Vec3 local = on->GetNode()->WorldMatrix().Inverse().MultiplyPoint(world);
        return on->CanvasToScreen({local.x, local.y});
    }
    return std::nullopt;
}

// What the page does around the game hangs on two facts, told whenever they change: the home
// screen with no dialog over it (the only place to offer an update) and a battle in play (the
// screen stays awake).
void TellPageWhatRuns() {
    static int home = -1, battle = -1;
    const lumo::App* app = lumo::App::I;
    if (home < 0 && app) lumo::Log::Info("[App] start-up: " + app->StartupReport());
    const auto* game = app ? dynamic_cast<const lumo::GameScreen*>(app->Current) : nullptr;
    const int atHome = app && dynamic_cast<const lumo::HomeScreen*>(app->Current) && !lumo::Modal::Top();
    const int playing = game && game->B() && game->B()->state == lumo::BattleState::Playing && !lumo::GameClock::Paused();
    if (atHome != home) lumo::WebHost::TellPage(std::string("home=") + (atHome ? "1" : "0"));
    if (playing != battle) lumo::WebHost::TellPage(std::string("battle=") + (playing ? "1" : "0"));
    home = atHome;
    battle = playing;
}

// The text a named thing shows: its own label's, else the first one below it.
const lumo::Label* FirstLabel(const lumo::Node* n) {
    if (const auto* l = n->GetComponent<lumo::Label>()) return l;
    for (int i = 0; i < n->ChildCount(); ++i)
        if (const lumo::Label* l = FirstLabel(n->Child(i))) return l;
    return nullptr;
}

std::string ReadText(const std::string& name) {
    for (const auto& root : lumo::Scene::Roots())
        if (lumo::Node* n = FindActive(root.get(), name))
            if (const lumo::Label* l = FirstLabel(n)) return l->text;
    return {};
}

}  // namespace

int main() {
    lumo::Storage::SetDataFolder(SaveFolder);
    lumo::WebStorage::Mount(SaveFolder);
    // One prepared atlas serves both names the font is asked for by.
    std::error_code ec;
    std::filesystem::create_symlink("Play-Bold.sdf", "/assets/Fonts/Display SDF.sdf", ec);
    const int level = NumberParameter("level", 1, 101, 0);
    const bool autoAim = lumo::WebHost::PageParameter("autoaim") == "1";
    if (lumo::WebHost::PageParameter("dev-battle") == "1") {
        lumo::DevBattleOptions battle;
        battle.level = level > 0 ? level : 1;
        battle.autopilot = autoAim;
        return lumo::WebHost::Run({}, [battle] { lumo::BuildDevBattle(battle); });
    }
    lumo::WebHost::SetLocator(Locate);
    lumo::WebHost::SetTextReader(ReadText);
    lumo::DesktopSdk::DesktopHost::Register(lumo::TarvoSDK::TarvoSdkBridge::BridgeClassName);
    lumo::App::Options app;
    app.worldScale = lumo::WebHost::PageParameter("full-res") == "1" ? lumo::App::Options::WorldScale::Full
                                                                     : lumo::App::Options::WorldScale::Adaptive;
    app.autoAim = autoAim;
    lumo::WebHost::Config page;
    page.afterFrame = TellPageWhatRuns;
    return lumo::WebHost::Run(page, [level, app] {
        lumo::App::Launch(app);
        if (level > 0) lumo::App::I->StartLevel(level);
    });
}
