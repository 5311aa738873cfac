#include "app/screens/ReplayScreen.h"

#include <algorithm>
#include <string>

#include "app/App.h"
#include "app/screens/Labels.h"
#include "app/screens/ScreenKit.h"
#include "engine/core/FileExchange.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/Ui.h"
#include "view/Sfx.h"
#include "view/battle/BattleView.h"

namespace lumo {

namespace {

// A recorded step stands for one displayed frame: a step shortened by hit-stop or slow motion still
// takes a frame to watch, as it did to play.
constexpr float MinFrame = 1 / 60.0f;
// What a stalled frame may owe at most, so the replay does not race to catch up.
constexpr float MaxOwed = 0.25f;

std::string SpeedLabel(float speed) {
    const std::string times = Ui::FontHasAll("\u00d7") ? "\u00d7" : "x";
    return std::to_string(static_cast<int>(speed)) + times;
}

void SetText(Label* label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

}  // namespace

void ReplayScreen::Begin(Replay recorded, std::function<void()> onExit) {
    replay = std::make_unique<Replay>(std::move(recorded));
    player = std::make_unique<ReplayPlayer>(*replay);
    exit = std::move(onExit);
    root = RectOf(GetNode());
    stage = App::I->Stage;
    stage->Quiet = false;
    stage->AutoAim = false;
    stage->OnFx = nullptr;
    stage->Begin(player->B(), {nullptr, true});
    shownBattle = player->Battles();
    BuildHud();
    Sfx::MusicPitch(1);
}

void ReplayScreen::BuildHud() {
    Node* r = root->GetNode();
    RectTransform* top = Ui::Place(Ui::Plate(r, "ReplayTop", Ui::Magenta, 0.72f), {0.5f, 1}, {0, -112}, {1040, 120});
    title = Ui::Text(top->GetNode(), "", 40, ScreenKit::White, TextAnchor::MiddleLeft);
    title->GetNode()->SetName("Title");
    Ui::Place(RectOf(title->GetNode()), {0, 0.5f}, {340, 22}, {600, 50});
    Image* track = Ui::Img(top->GetNode(), "Track", Ui::White(), Ui::A(Ui::Magenta, 0.18f), false);
    Ui::Place(RectOf(track->GetNode()), {0, 0.5f}, {470, -24}, {860, 14});
    progress = Ui::Img(track->GetNode(), "Fill", Ui::White(), Ui::Magenta, false);
    Ui::Stretch(RectOf(progress->GetNode()), 0)->SetPivot({0, 0.5f});
    progress->GetNode()->localScale.x = 0;

    // The notice sits under the bar, where the player looks first; hidden while every hash matches.
    RectTransform* plate = Ui::Place(Ui::Plate(r, "OtherVersion", Ui::Orange, 0.85f), {0.5f, 1}, {0, -232}, {940, 84});
    notice = Ui::Text(plate->GetNode(), OtherVersion, 38, ScreenKit::White, TextAnchor::MiddleCenter);
    Ui::Stretch(RectOf(notice->GetNode()), 10);
    plate->GetNode()->SetActive(false);

    // In the corners, as the item and overdrive buttons are in play: the turret stays in view.
    struct Control {
        const char* name;
        std::string label;
        Color accent;
        std::function<void()> press;
        Vec2 anchor, pos;
    };
    const Control controls[] = {
        {"PauseReplay", "PAUSE", Ui::Cyan, [this] { TogglePause(); }, {0, 0}, {124, 246}},
        {"Speed", SpeedLabel(Speeds[0]), Ui::Magenta, [this] { NextSpeed(); }, {0, 0}, {124, 110}},
        {"ExitReplay", "EXIT", Ui::Red, [this] { Exit(); }, {1, 0}, {-124, 110}},
    };
    // Where the platform can hand files over (the browser), the replay can be kept as one.
    if (FileExchange::Available()) {
        Button* save = Ui::Button(r, "SAVE", Ui::Green, [this] { Save(); }, 40, false);
        save->GetNode()->SetName("SaveReplay");
        Ui::Place(RectOf(save->GetNode()), {1, 0}, {-124, 246}, {216, 116});
    }
    for (const Control& c : controls) {
        Button* b = Ui::Button(r, c.label, c.accent, c.press, 40, false);
        b->GetNode()->SetName(c.name);
        Ui::Place(RectOf(b->GetNode()), c.anchor, c.pos, {216, 116});
        if (std::string(c.name) == "Speed") speedText = Ui::Label(b);
        if (std::string(c.name) == "PauseReplay") pauseText = Ui::Label(b);
    }
    ShowHud();
}

void ReplayScreen::ShowHud() {
    const Battle& b = player->B();
    const std::string what = replay->header.Endless() ? Labels::Wave(player->Wave()) : Labels::Level(replay->header.level, b.L.big);
    SetText(title, "REPLAY  " + what);
    progress->GetNode()->localScale.x = std::clamp(b.Progress(), 0.0f, 1.0f);
    SetText(speedText, SpeedLabel(Speed()));
    SetText(pauseText, paused ? "PLAY" : finished ? "ENDED" : "PAUSE");
    notice->GetNode()->Parent()->SetActive(Differs());
}

bool ReplayScreen::Differs() const { return player && (player->Mismatches() > 0 || !player->Error().empty()); }

void ReplayScreen::TogglePause() {
    if (finished) return;
    paused = !paused;
    ShowHud();
}

void ReplayScreen::NextSpeed() {
    speed = (speed + 1) % Speeds.size();
    ShowHud();
}

void ReplayScreen::Save() {
    const std::string what = replay->header.Endless() ? "endless" : "sector-" + Labels::TwoDigits(replay->header.level);
    FileExchange::Save("lumoveldrix-" + what + ".lvr", replay->Encode());
}

void ReplayScreen::Exit() {
    if (exit) exit();
}

void ReplayScreen::Update() {
    if (!player) return;
    if (!paused && !finished) {
        ahead = std::min(ahead + Time::UnscaledDeltaTime() * Speed(), MaxOwed * Speed());
        for (int n = 0; ahead > 0 && n < MaxStepsPerFrame; n++) {
            if (!player->Next([this](const Fx& f) { stage->Handle(f); })) {
                finished = true;
                break;
            }
            ahead -= std::max(player->LastDt(), MinFrame);
            // A chip started the next wave: the view shows it from this step on.
            if (player->Battles() != shownBattle) {
                stage->Begin(player->B(), {nullptr, true});
                shownBattle = player->Battles();
            }
        }
    }
    ShowHud();
}

void ReplayScreen::OnDestroy() {
    Tweens::KillTree(GetNode());
    if (stage && player && stage->B == &player->B()) {
        stage->OnFx = nullptr;
        stage->End();
    }
}

}  // namespace lumo
