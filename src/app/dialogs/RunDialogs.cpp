/*
 * Builds the dialogs of a run: each function opens a modal, fills its body and wires its buttons
 * before returning it. Buttons either close the modal and carry on in the same game screen, or ask
 * App for another screen. Several closures keep a bare reference or pointer to the game screen, so
 * it must outlive the dialog; level numbers are copied into them instead. The battle is read only
 * while a dialog is built, so its figures do not change afterwards. The retry, home and replay
 * buttons of the defeat dialog bank the loss before leaving.
 */
#include <memory>
#include <string>
#include <utility>

#include "app/App.h"
#include "app/dialogs/DialogActions.h"
#include "app/dialogs/DialogText.h"
#include "app/dialogs/Modals.h"
#include "app/screens/GameScreen.h"
#include "engine/core/GameClock.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "progress/SaveManager.h"
#include "ui/Modal.h"
#include "ui/Ui.h"
#include "view/PostFx.h"
#include "view/Sfx.h"

namespace lumo::Modals {

namespace {

// Anchors with y counted upwards: offsets from TopCentre are negative to go down into the body,
// offsets from BottomCentre positive to go up.
constexpr Vec2 TopCentre{0.5f, 1};
constexpr Vec2 BottomCentre{0.5f, 0};
constexpr Vec2 Centre{0.5f, 0.5f};
constexpr Color White{1, 1, 1, 1};

// Stars start one after another, at 0.25, 0.53 and 0.81 seconds for index 0, 1 and 2. The tween is
// unscaled, so it runs even when game time is slowed or stopped.
void PopStar(Image* star, int index) {
    Node* node = star->GetNode();
    // Zero size hides the star during its delay; without it the star would stand there before it
    // pops.
    node->localScale = {0, 0, 1};
    Tweens::Scale(node, {1, 1, 1}, 0.3f)
        .SetEase(Ease::OutBack)
        .SetDelay(0.25f + 0.28f * static_cast<float>(index))
        .SetUnscaled()
        .OnStart([index] {
            Sfx::Play("star", 1.0f + 0.15f * static_cast<float>(index), 1);
            // The post effect may not exist, so the kick is optional while the sound is not.
            if (PostFx::I) PostFx::I->Kick(0.006f);
        });
}

// Three stars are placed whatever the count: with 2, the first two are yellow and pop, the third
// stays dim and still. Zero or less gives three dim ones, more than 3 still only three.
void Stars(RectTransform* body, int stars) {
    RectTransform* row = Ui::Place(Ui::Rect("Stars", body), TopCentre, {0, -270}, {600, 180});
    for (int i = 0; i < 3; ++i) {
        const bool earned = i < stars;
        Image* star = Ui::Icon(row, "Star", 170, earned ? Ui::Yellow : Ui::A(Ui::Muted, 0.3f));
        // The centres lie at x -190, 0 and 190, with the middle star raised by 24 to form an arch.
        Ui::Place(star, Centre, {-190.0f + 190.0f * static_cast<float>(i), i == 1 ? 24.0f : 0.0f}, {170, 170});
        if (earned) PopStar(star, i);
    }
}

// Hands back the same button so that naming fits inside a Place call. The node name gives a fixed
// handle where the caption varies, as on the next-level button.
lumo::Button* Named(lumo::Button* b, const std::string& name) {
    b->GetNode()->SetName(name);
    return b;
}

// Watches the run just played; leaving the replay goes home. (The dialog's "REPLAY" plays the level
// again, so this one says what it does.)
void WatchButton(RectTransform* body, GameScreen& game, float y, float height, bool bankFirst) {
    GameScreen* g = &game;
    auto watch = [g, bankFirst] {
        if (bankFirst) g->BankLoss();
        const std::string replay = g->KeepReplay();
        // When the replay cannot start, a banked run must not stay on a dialog that could still
        // revive it or bank it again, so it goes home. Without banking the dialog simply stays
        // open.
        if (!App::I->WatchReplay(replay) && bankFirst) App::I->ShowHome();
    };
    Ui::Place(Named(Ui::Button(body, "WATCH REPLAY", Ui::Purple, watch, height * 0.4f, false), "WatchReplay"),
              BottomCentre, {0, y}, {520, height});
}

}  // namespace

// The clock stops before the dialog opens. RESUME does nothing but close it; the way back into
// play hangs on OnClose, and nothing here restarts the clock directly.
Modal* Pause(GameScreen& game) {
    GameClock::SetPaused(true);
    Modal* m = Modal::Open("PAUSED", Ui::Cyan, {820, 760}, true);
    // Straight back into a live battle loses runs: play goes on after a 3-2-1.
    m->OnClose = [&game] { game.CountIn(); };
    // Copied so that the restart closure needs nothing from the game screen.
    const int level = game.Level();
    RectTransform* body = m->Body;
    Ui::Place(Ui::Button(
                  body, "RESUME", Ui::Magenta, [m] { m->Close(); }, 60, true),
              TopCentre, {0, -260}, {600, 130});
    Ui::Place(Ui::Button(
                  body, "RESTART", Ui::Cyan, [level] { App::I->StartLevel(level); }, 48, false),
              TopCentre, {0, -420}, {600, 120});
    // The pause dialog is not closed first, so it is still there behind the settings.
    Ui::Place(Ui::Button(
                  body, "SETTINGS", Ui::Steel, [] { Settings(); }, 48, false),
              TopCentre, {0, -560}, {600, 120});
    Ui::Place(Ui::Button(
                  body, "ABANDON RUN", Ui::Red, [] { App::I->ShowHome(); }, 40, false),
              TopCentre, {0, -690}, {600, 100});
    return m;
}

// Shows the result without paying it: bonus and the carried coins are only added up for display.
// The level is copied for the buttons, and NEXT starts the one after it.
Modal* Victory(GameScreen& game, int stars, int bonus) {
    const Battle& b = *game.B();
    Modal* m = Modal::Open(DialogText::VictoryTitle(b.L.big), Ui::Cyan, {940, 1120}, false);
    RectTransform* body = m->Body;
    Stars(body, stars);
    StatRow(body, -440, "WALL DESTROYED", DialogText::Percent(b.DestroyedShare()), Ui::Yellow);
    StatRow(body, -520, "BEST COMBO", DialogText::Combo(b.carry.bestCombo), Ui::Orange);
    StatRow(body, -600, "SCORE", Ui::Num(b.carry.score), White);
    // Widening bonus first makes the addition 64-bit, so two large ints cannot overflow. A bonus
    // of 200 with 350 coins shows 550 after the plus.
    StatRow(body, -680, "CREDITS", DialogText::Join("+", Ui::Num(static_cast<int64_t>(bonus) + b.carry.coins)),
            Ui::Gold);

    const int level = game.Level();
    Ui::Place(Named(Ui::Button(
                        body, DialogText::NextCaption(level), Ui::Magenta, [level] { App::I->StartLevel(level + 1); },
                        60, true),
                    "Next"),
              BottomCentre, {0, 250}, {700, 140});
    Ui::Place(Ui::Button(
                  body, "REPLAY", Ui::Cyan, [level] { App::I->StartLevel(level); }, 42, false),
              BottomCentre, {-180, 100}, {330, 110});
    Ui::Place(Named(Ui::Button(
                        body, "HOME", Ui::Cyan, [] { App::I->ShowHome(); }, 42, false),
                    "Home"),
              BottomCentre, {180, 100}, {330, 110});
    // Between the stats and NEXT, where the dialog has room for a slim button.
    WatchButton(body, game, 366, 76, false);
    return m;
}

// Opening this dialog does not bank the loss, because a revive may still continue the run; the
// buttons that leave it do so instead. canRevive decides both whether the revive button exists and
// where the replay button goes.
Modal* Defeat(GameScreen& game, bool canRevive) {
    const Battle& b = *game.B();
    Modal* m = Modal::Open("SIGNAL LOST", Ui::Red, {940, 900}, false);
    RectTransform* body = m->Body;
    StatRow(body, -230, "WALL DESTROYED", DialogText::Percent(b.DestroyedShare()), Ui::Yellow);
    StatRow(body, -310, "BEST COMBO", DialogText::Combo(b.carry.bestCombo), Ui::Orange);
    StatRow(body, -390, "CREDITS", DialogText::Join("+", Ui::Num(b.carry.coins)), Ui::Gold);

    GameScreen* g = &game;
    if (canRevive) {
        auto revive = [m, g] {
            // Payment comes first. If it fails, the player gets the message and the dialog stays
            // open with its other choices.
            if (!DialogActions::TryPayRevive()) {
                NotEnoughCredits();
                return;
            }
            m->Close();
            g->Revive();
        };
        Ui::Place(Named(Ui::Button(body, DialogText::ReviveCaption(), Ui::Green, revive, 60, true), "Revive"),
                  BottomCentre, {0, 250}, {700, 140});
    }
    Ui::Place(Ui::Button(
                  body, "RETRY", Ui::Cyan,
                  [g] {
                      // Banked while this run's screen is still the current one. The level is read
                      // before StartLevel is entered, so the pointer is not needed once the screen
                      // changes.
                      g->BankLoss();
                      App::I->StartLevel(g->Level());
                  },
                  42, false),
              BottomCentre, {-180, 100}, {330, 110});
    Ui::Place(Ui::Button(
                  body, "HOME", Ui::Cyan,
                  [g] {
                      g->BankLoss();
                      App::I->ShowHome();
                  },
                  42, false),
              BottomCentre, {180, 100}, {330, 110});
    // Without a revive button its place at 250 is free and the replay button takes it; otherwise
    // it sits above at 400.
    WatchButton(body, game, canRevive ? 400 : 250, 90, true);
    return m;
}

// The offer needs at least one chip, since the chip buttons are the only ones built here. It is
// read only during this call: each click closure holds its own copy of its chip, so the caller's
// vector may go afterwards.
Modal* ChipPick(GameScreen& game, const std::vector<Chip>& offer, std::function<void(const Chip&)> picked) {
    Modal* m = Modal::Open(DialogText::WaveClearedTitle(game.Wave()), Ui::Magenta, {960, 1180}, false);
    RectTransform* body = m->Body;
    Ui::Place(Ui::Text(body, "INSTALL ONE CHIP", 40, Ui::Muted, TextAnchor::MiddleCenter), TopCentre, {0, -190},
              {800, 50});

    const Color colors[] = {Ui::Cyan, Ui::Yellow, Ui::Green};
    // One callback shared by up to three buttons: it is moved in once, and a copied pointer keeps
    // it alive after the dialog has gone.
    auto onPick = std::make_shared<std::function<void(const Chip&)>>(std::move(picked));
    // The limit of 3 matches the colour table; further chips in the offer are not shown.
    for (size_t i = 0; i < offer.size() && i < 3; ++i) {
        const Chip& chip = offer[i];
        const Color c = colors[i];
        auto click = [m, onPick, chip] {
            // The dialog and this closure go away with Close; keep what the pick needs.
            const Chip chosen = chip;
            const auto pick = onPick;
            m->Close();
            // An empty callback is allowed; the pick then just closes the dialog.
            if (*pick) (*pick)(chosen);
        };
        lumo::Button* button =
            Named(Ui::Button(body, "", c, click, 44, true), DialogText::Join("Chip", std::to_string(i)));
        // Rows lie at -390, -660 and -930; a step of 270 with a height of 240 leaves a gap of 30.
        Ui::Place(button, TopCentre, {0, -390.0f - 270.0f * static_cast<float>(i)}, {840, 240});
        Ui::Place(Ui::Text(button, chip.name, 56, Ui::Towards(c, White, 0.4f), TextAnchor::MiddleCenter), Centre,
                  {0, 42}, {780, 70});
        Ui::Place(Ui::Text(button, chip.text, 36, White, TextAnchor::MiddleCenter), Centre, {0, -44}, {780, 50});
    }
    return m;
}

// BEST comes from the save as it stands now, so a new record must be stored before this opens to
// be shown. As in the victory dialog, the credits are only displayed.
Modal* EndlessOver(GameScreen& game, int cleared, int bonus) {
    const Battle& b = *game.B();
    Modal* m = Modal::Open("BREACH ENDED", Ui::Red, {940, 980}, false);
    RectTransform* body = m->Body;
    StatRow(body, -240, "WAVES CLEARED", std::to_string(cleared), Ui::Magenta);
    StatRow(body, -320, "BEST", std::to_string(SaveManager::Data().endlessBest), Ui::Yellow);
    StatRow(body, -400, "SCORE", Ui::Num(b.carry.score), White);
    StatRow(body, -480, "CREDITS", DialogText::Join("+", Ui::Num(static_cast<int64_t>(bonus) + b.carry.coins)),
            Ui::Gold);

    // Another attempt starts with the same level number as the run that ended.
    const int level = game.Level();
    Ui::Place(Named(Ui::Button(
                        body, "BREACH AGAIN", Ui::Magenta, [level] { App::I->StartLevel(level); }, 60, true),
                    "Next"),
              BottomCentre, {0, 250}, {700, 140});
    Ui::Place(Named(Ui::Button(
                        body, "HOME", Ui::Cyan, [] { App::I->ShowHome(); }, 42, false),
                    "Home"),
              BottomCentre, {0, 100}, {330, 110});
    WatchButton(body, game, 400, 90, false);
    return m;
}

}  // namespace lumo::Modals
