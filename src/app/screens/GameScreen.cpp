/*
 * Runs one campaign level or a string of endless waves from the first frame to the result. Begin
 * makes the battle and its recorder and lends both to the shared stage, which plays the battle
 * while the HUD's actions come back here as callbacks. Update waits until the battle has left the
 * Playing state, then Finish books the rewards and opens a dialog; NextWave and Revive clear the
 * end state so that the same cycle can run again. The screen owns the battle and the stage only
 * points at it, so a battle must be off the stage before it is freed.
 */
#include "app/screens/GameScreen.h"

#include <limits>

#include "app/App.h"
#include "app/ReplayStore.h"
#include "app/screens/ScreenKit.h"
#include "app/dialogs/Modals.h"
#include "app/screens/Labels.h"
#include "battle/Balance.h"
#include "engine/core/GameClock.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Label.h"
#include "battle/EndlessChips.h"
#include "levels/Endless.h"
#include "levels/LevelGen.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "progress/SaveManager.h"
#include "shared/Random.h"
#include "ui/Modal.h"
#include "ui/Ui.h"
#include "view/Sfx.h"
#include "view/battle/BattleView.h"

namespace lumo {

namespace {

constexpr float OverdriveMusicPitch = 1.18f;
// Takes the place of Balance::WinBonus on a big boss level; the two are not added together.
constexpr int BigBossWinBonus = 140;

}  // namespace

// The battle is tested because the label can be asked for before there is one; such a level then
// counts as not big.
std::string GameScreen::Label() const {
    if (Endless()) return Labels::Wave(wave);
    return Labels::Level(level, battle && battle->L.big);
}

float GameScreen::H() const { return App::I->CanvasHeight; }

void GameScreen::Begin(int levelToPlay) {
    level = levelToPlay;
    root = RectOf(GetNode());
    stage = App::I->Stage;
    const SaveData& save = SaveManager::Data();
    if (!Endless()) {
        battle = std::make_unique<Battle>(LevelGen::Generate(level), save.Loadout());
    } else {
        wave = 1;
        // Drawn once per run. Each wave is generated from this seed and its own number, and the
        // seed goes into the replay header with them.
        runSeed = ScreenKit::RandomInt(1, 999999);
        perks = std::make_unique<Perks>();
        Loadout lo = save.Loadout();
        // The loadout gets a bare pointer. Chips picked between waves change this one object, and
        // NextWave passes the same pointer on to the next battle.
        lo.perks = perks.get();
        battle = std::make_unique<Battle>(Endless::Generate(wave, runSeed), lo);
    }
    ReplayHeader h;
    h.gameVersion = App::Version;
    h.level = level;
    h.wave = wave;
    h.runSeed = runSeed;
    // Read from the save again instead of copying lo, which in endless mode points at this
    // screen's perks.
    h.loadout = save.Loadout();
    h.viewTop = stage->ViewHeight;
    h.aimMode = App::I->LaunchOptions().autoAim ? BattleDriver::AimMode::Auto : BattleDriver::AimMode::Target;
    recorder = std::make_unique<ReplayWriter>(h);
    stage->Quiet = false;
    stage->AutoAim = App::I->LaunchOptions().autoAim;
    // The callback captures this screen, so OnDestroy has to take it off a stage that still shows
    // this battle.
    stage->OnFx = [this](const Fx& f) { OnFx(f); };
    stage->Begin(*battle, {recorder.get(), false});
    Hud::Actions actions;
    actions.pause = [this] { Pause(); };
    actions.useItem = [this](int slot) { UseItem(slot); };
    actions.overdrive = [this] { TryOverdrive(); };
    aimControl.relative = save.relativeAim;
    // The save holds a percentage: 150 becomes a factor of 1.5.
    aimControl.sensitivity = static_cast<float>(save.aimSensitivity) / 100;
    // The aim callbacks look up the battle on each call instead of capturing it, so they go on
    // working after NextWave has swapped it.
    actions.aimDown = [this](Vec2 p) { stage->AimTarget = aimControl.Down(p, battle->Gun(), battle->aim); };
    actions.aim = [this](Vec2 p) { stage->AimTarget = aimControl.Drag(p, battle->Gun()); };
    hud.leftHanded = save.leftHanded;
    actions.dragged = [this] { guide.Dragged(); };
    hud.Build(root, *battle, Label(), std::move(actions));
    guide.Begin(level, hud);
    Sfx::MusicPitch(1);
    Intro();
}

void GameScreen::Update() {
    if (!battle) return;
    Sfx::MusicPitch(battle->overdrive > 0 ? OverdriveMusicPitch : 1);
    // Without the ended flag Finish would run again on each later frame and pay the reward
    // repeatedly. The delay counts unscaled time, so a slowed or paused game clock does not
    // stretch it.
    if (!ended && battle->state != BattleState::Playing) {
        endDelay += Time::UnscaledDeltaTime();
        if (endDelay > (battle->state == BattleState::Won ? WinDelay : LossDelay)) Finish();
    }
}

void GameScreen::ShowHud() {
    if (!battle) return;
    hud.Show(*battle, Time::UnscaledDeltaTime());
    guide.Show(*battle, Time::UnscaledDeltaTime());
}

void GameScreen::Finish() {
    ended = true;
    SaveData& save = SaveManager::Data();
    // Stops at the largest int, since going past it would be signed overflow.
    if (save.runsPlayed < std::numeric_limits<int>::max()) save.runsPlayed += 1;
    const bool won = battle->state == BattleState::Won;
    if (won && !Endless()) {
        const int stars = battle->Stars();
        SaveManager::RecordWin(level, stars);
        // Three stars on a big boss give 3 * StarBonus + 140. The coins collected in battle are
        // paid on top, but the dialog is told only the bonus.
        const int bonus = Balance::StarBonus * stars + (battle->L.big ? BigBossWinBonus : Balance::WinBonus);
        Inventory::Add(ItemIds::Coin, battle->carry.coins + bonus, "level_win");
        Modals::Victory(*this, stars, bonus);
    } else if (won) {
        if (save.endlessBest < wave) {
            save.endlessBest = wave;
            SaveManager::Save("endless_wave");
        }
        // The offer depends only on the run's seed and the wave: seed 1000 at wave 3 gives 1039,
        // and the same pair gives the same chips again.
        Random rng(runSeed + 13 * wave);
        const std::vector<Chip> offer = Endless::Offer(rng);
        Modals::ChipPick(*this, offer, [this](const Chip& chip) {
            // A replay event carries only a number, so the chip is recorded as its index in
            // Endless::Chips, found by its name.
            for (size_t i = 0; i < Endless::Chips.size(); i++) {
                if (Endless::Chips[i].name == chip.name) Record(ReplayEvent::Chip, static_cast<int>(i));
            }
            chip.apply(*perks);
            // Acts on the battle just won. It has to run before NextWave, which takes the carried
            // state from that battle.
            if (chip.now) chip.now(*battle);
            NextWave();
        });
    } else if (!Endless()) {
        // The collected coins are not paid yet, because a revive goes on with this same battle.
        // BankLoss pays them.
        SaveManager::Save("level_lost");
        Modals::Defeat(*this, !reviveUsed);
    } else {
        // The wave that was lost does not count: falling on wave 5 pays for 4, falling on wave 1
        // pays no wave bonus.
        const int cleared = wave - 1;
        if (save.endlessBest < cleared) save.endlessBest = cleared;
        const int bonus = Balance::EndlessWaveBonus * cleared;
        const int amount = battle->carry.coins + bonus;
        if (amount > 0) Inventory::Add(ItemIds::Coin, amount, "endless_end");
        Modals::EndlessOver(*this, cleared, bonus);
    }
}

void GameScreen::NextWave() {
    wave += 1;
    // Taken while the old battle still exists; the new battle is built from this local copy.
    const lumo::Carry carried = battle->Carry();
    Loadout lo = SaveManager::Data().Loadout();
    lo.perks = perks.get();
    // The view holds the old battle until Begin hands it the new one.
    auto next = std::make_unique<Battle>(Endless::Generate(wave, runSeed), lo, &carried);
    // Once KeepReplay has finished the recorder, further waves are played without one.
    stage->Begin(*next, {recorder && !recorder->Finished() ? recorder.get() : nullptr, false});
    battle = std::move(next);
    ended = false;
    endDelay = 0;
    hud.NewWave(*battle, Label());
    Intro();
}

void GameScreen::Revive() {
    ended = false;
    reviveUsed = true;
    // The delay had already run out when the defeat dialog opened. Left as it was, a second loss
    // would open its dialog at once.
    endDelay = 0;
    Record(ReplayEvent::Revive);
    battle->Revive();
    Popup("SYSTEM REBOOT", Ui::Cyan, 90, {540, H() * 0.55f}, 1.2f);
}

// Kept apart from Finish so that a battle that is revived and lost again does not pay the same
// coins twice.
void GameScreen::BankLoss() {
    if (!Inventory::Add(ItemIds::Coin, battle->carry.coins, "level_lost")) SaveManager::Save("level_lost");
}

void GameScreen::Pause() {
    // Refuses while another dialog is open, so that the pause dialog is not stacked on top of it.
    if (ended || battle->state != BattleState::Playing || Modal::Top()) return;
    // A count left running would unpause the clock behind the dialog when it reached its end.
    StopCountIn();
    Modals::Pause(*this);
}

void GameScreen::CountIn() {
    // A dialog closed by a screen switch: the switch resumes time itself.
    if (!App::I || App::I->Current != this || ended) {
        GameClock::SetPaused(false);
        return;
    }
    GameClock::SetPaused(true);
    if (!countdown) {
        countdown = Ui::Text(hud.Banners()->GetNode(), "", 260, ScreenKit::Whiter(Ui::Cyan, 0.3f), TextAnchor::MiddleCenter);
        countdown->GetNode()->SetName("Countdown");
        Ui::Place(RectOf(countdown->GetNode()), {0.5f, 0.5f}, {0, 120}, {600, 340});
    }
    Node* n = countdown->GetNode();
    // Drops a count that is still running, whose end would otherwise resume play in the middle of
    // this one.
    Tweens::Kill(n);
    n->SetActive(true);
    // Unscaled, because the count has to run while the game clock is paused.
    Sequence count = Tweens::NewSequence(n).SetUnscaled();
    for (const char* digit : {"3", "2", "1"}) {
        lumo::Label* label = countdown;
        count.AppendCallback([label, n, digit] {
            label->text = digit;
            label->color.a = 1;
            n->localScale = {1.5f, 1.5f, 1};
        });
        // Each number shrinks from 1.5 to full size in 0.28 s and rests for 0.42 s, one beat of
        // 0.7 s, so the whole count takes 2.1 s.
        count.Append(Tweens::Scale(n, {1, 1, 1}, CountBeat * 0.4f).SetEase(Ease::OutCubic));
        count.AppendInterval(CountBeat * 0.6f);
    }
    count.OnComplete([n] {
        n->SetActive(false);
        GameClock::SetPaused(false);
    });
}

// The label's node is active only during a count, which makes it the sign that one is running. The
// clock is left as it is; the caller decides about the pause.
void GameScreen::StopCountIn() {
    if (!countdown || !countdown->GetNode()->ActiveSelf()) return;
    Tweens::Kill(countdown->GetNode());
    countdown->GetNode()->SetActive(false);
}

// Returns true only when an item was spent. The slot must be 0, 1 or 2: it indexes the names and
// events below, whose order has to match the branches that use the item.
bool GameScreen::UseItem(int slot) {
    if (battle->state != BattleState::Playing || GameClock::Paused()) return false;
    if (Inventory::TrySpend(ItemIds::FromSlot(slot), 1, "item_use")) {
        static constexpr const char* Names[3] = {"EMP BLAST", "TIME FREEZE", "ORBITAL STRIKE"};
        static constexpr ReplayEvent Events[3] = {ReplayEvent::Emp, ReplayEvent::Freeze, ReplayEvent::Orbital};
        Record(Events[slot]);
        if (slot == 0) battle->UseEmp();
        else if (slot == 1) battle->UseFreeze();
        else battle->UseOrbital();
        Popup(Names[slot], Hud::ItemColors()[slot], 84, {540, H() * 0.52f}, 1.1f);
        hud.ShowItems();
        guide.ItemUsed(slot);
        return true;
    }
    App::I->ShowToast("Out of stock. Buy more in the shop", "stock");
    Sfx::Play("deny", 1, 1);
    return false;
}

bool GameScreen::TryOverdrive() {
    const bool started = battle->TryOverdrive();
    if (started) {
        // Recorded only after the battle has accepted it, so a refused press leaves no event in
        // the replay.
        Record(ReplayEvent::Overdrive);
        Popup("OVERDRIVE!", Ui::Magenta, 130, {540, H() * 0.55f}, 1.2f);
    } else {
        Sfx::Play("deny", 1, 0.5f);
        hud.RefuseOverdrive();
    }
    return started;
}

void GameScreen::Record(ReplayEvent e, int value) {
    if (recorder) recorder->Event(e, value);
}

// The first call ends the recording and stores it; later calls find the recorder finished and
// return the kept bytes. With no recorder or battle the string is still empty.
const std::string& GameScreen::KeepReplay() {
    // The writer stays (finished, it records nothing more) for as long as the view's driver holds it.
    if (!recorder || recorder->Finished() || !battle) return keptReplay;
    keptReplay = recorder->Finish(*battle);
    ReplayStore::Run run;
    run.level = level;
    run.won = battle->state == BattleState::Won;
    // Stars count only for a won campaign level; a loss or an endless run is stored with 0.
    run.stars = run.won && !Endless() ? battle->Stars() : 0;
    run.wave = wave;
    run.score = battle->carry.score;
    ReplayStore::Keep(keptReplay, run);
    return keptReplay;
}

void GameScreen::OnDestroy() {
    // Comes first because finishing the replay reads the battle. If a dialog has already kept it,
    // this does nothing.
    KeepReplay();
    // Call-out tweens end in a callback that captures this screen, so none may outlive it.
    Tweens::KillTree(GetNode());
    Sfx::MusicPitch(1);
    // The stage must never step a battle that dies with this screen.
    if (stage && stage->B == battle.get()) {
        stage->OnFx = nullptr;
        stage->End();
    }
}

}  // namespace lumo
