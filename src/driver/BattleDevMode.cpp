/*
 * Runs one battle in a bare scene for development, driven by keys and pointer, a script callback
 * or the autopilot. The component owns the battle and its perks, while the view holds on to the
 * battle it was begun with, so a battle must be replaced or ended in the view before it is freed.
 * Each frame handles input first, then the callback, and then lets the view advance and draw.
 */
#include "driver/BattleDevMode.h"

#include <algorithm>
#include <string>

#include "battle/Battle.h"
#include "engine/core/Application.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "levels/Endless.h"
#include "levels/LevelGen.h"
#include "shared/Log.h"
#include "view/Sfx.h"
#include "view/battle/BattleView.h"
#include "app/App.h"
#include "app/SceneRoot.h"
#include "app/StageCamera.h"

namespace lumo {

void BattleDevMode::Start() {
    options.level = std::clamp(options.level, 1, App::EndlessLevel);
    // The battle is given a pointer to this member, so a restart clears the perks in place before
    // the new battle is built. The loadout is copied, which leaves the options as they were for
    // the next restart.
    perks = Perks{};
    Loadout lo = options.loadout;
    lo.perks = &perks;
    auto next = std::make_unique<Battle>(
        options.level == App::EndlessLevel ? Endless::Generate(1, options.seed) : LevelGen::Generate(options.level), lo);
    for (GateType g : options.grants) next->Grant(g);
    view->AutoAim = options.autopilot;
    view->Begin(*next);  // replaces the old battle, so it can go now
    battle = std::move(next);
    Log::Info("[Dev] level " + std::to_string(options.level) + (options.level == App::EndlessLevel ? " seed " + std::to_string(options.seed) : "") +
              ": " + battle->L.title);
}

void BattleDevMode::OnDestroy() {
    // Ends the view only if it still shows this battle, which is about to be freed with the
    // component.
    if (view && battle && view->B == battle.get()) view->End();
}

// A new window size changes the visible height, which the view fixes when it is built.
void BattleDevMode::FitCamera() {
    const int w = Graphics::ScreenWidth(), h = Graphics::ScreenHeight();
    if (w == lastW && h == lastH) return;
    lastW = w;
    lastH = h;
    const float before = cam->orthographicSize;
    StageCamera::Apply(*cam);
    // A resize that leaves the visible height alone keeps the view. Otherwise the view is rebuilt
    // around the same battle, which goes on from its current state.
    if (view && cam->orthographicSize != before) {
        // Read before the node is destroyed, since the new view goes under the same parent.
        Node* parent = view->GetNode()->Parent();
        view->End();
        Scene::Destroy(view->GetNode());
        view = BattleView::Create(parent, cam);
        if (battle) {
            view->AutoAim = options.autopilot;
            view->Begin(*battle);
        }
    }
}

void BattleDevMode::HandleInput() {
    // Releases are skipped, so the aim target stays where the pointer last was.
    for (const PointerEvent& e : Input::PointerEvents())
        if (e.phase != PointerPhase::Up) view->AimTarget = cam->ScreenToWorld(e.screen);
    if (Input::GetKeyDown(Key::Num1)) battle->UseEmp();
    if (Input::GetKeyDown(Key::Num2)) battle->UseFreeze();
    if (Input::GetKeyDown(Key::Num3)) battle->UseOrbital();
    if (Input::GetKeyDown(Key::Space) && !battle->TryOverdrive()) Sfx::Play("deny");
    int level = options.level;
    // Wraps at both ends: with 101 as the endless level, 100 goes to 101 and 101 goes to 1, while
    // P on 1 goes to 101.
    if (Input::GetKeyDown(Key::N)) level = level % App::EndlessLevel + 1;
    if (Input::GetKeyDown(Key::P)) level = level <= 1 ? App::EndlessLevel : level - 1;
    // R restarts even when the level is unchanged. Start replaces the battle, so a reference taken
    // before this point would dangle.
    if (level != options.level || Input::GetKeyDown(Key::R)) {
        options.level = level;
        Start();
    }
    if (Input::GetKeyDown(Key::Escape)) Application::Quit();
}

// The frame's order: input and the scripted actions, then the battle's step and the redraw.
void BattleDevMode::Update() {
    if (options.interactive) FitCamera();
    if (battle) {
        if (options.interactive) HandleInput();
        if (options.beforeStep) options.beforeStep(*battle);
    }
    view->Frame();
}

BattleDevMode* BuildDevBattle(DevBattleOptions options) {
    Node* root = Node::Create("[App]");
    SceneRoot::Options scene;
    scene.background = {0.02f, 0.02f, 0.06f, 1};
    scene.fit = [](Camera& c) { StageCamera::Apply(c); };
    Camera* cam = SceneRoot::Build(root, scene).cam;
    Sfx::Init(root);
    auto* dev = Node::Create("Dev", root)->AddComponent<BattleDevMode>();
    dev->options = std::move(options);
    // The camera and view must be set before Start, which begins the battle in the view.
    dev->cam = cam;
    dev->view = BattleView::Create(root, cam);
    dev->Start();
    return dev;
}

}  // namespace lumo
