/*
 * Carries out the purchases, sound switches, volume steps and option cycles behind the dialog
 * buttons, working on the record that SaveManager::Data returns. Purchases test their limits and
 * the coin balance first, then leave the payment to Inventory. Settings are written into the
 * record and then go through SaveAndApply, which saves them and hands them to PlayerSettings. The
 * options are driven by a table that pairs each one with a save field and the values it may take.
 */
#include "app/dialogs/DialogActions.h"

#include <algorithm>
#include <cstddef>
#include <vector>
#include <limits>

#include "app/App.h"
#include "app/PlayerSettings.h"
#include "app/dialogs/DialogText.h"
#include "battle/Balance.h"
#include "progress/Inventory.h"
#include "progress/ItemIds.h"
#include "progress/SaveManager.h"

namespace lumo::DialogActions {

namespace {

// Call this after the record has been changed, since both the save and Apply work from it. Without
// an App the stage passed is null.
void SaveAndApply() {
    SaveManager::Save("settings");
    PlayerSettings::Apply(SaveManager::Data(), App::I ? App::I->Stage : nullptr);
}

bool Toggle(bool SaveData::*flag, int SaveData::*volume) {
    SaveData& d = SaveManager::Data();
    d.*flag = !(d.*flag);
    if (d.*flag && d.*volume == 0) d.*volume = SaveData::MaxVolume;
    SaveAndApply();
    return d.*flag;
}

// The values an option cycles through, in order, with their texts.
struct Choice {
    int value;
    const char* text;
};

// One of number and flag is set in each row; a null number is what marks a flag row.
struct OptionRow {
    const char* caption;
    int SaveData::*number = nullptr;
    bool SaveData::*flag = nullptr;
    std::vector<Choice> choices;
};

const OptionRow& Row(Option o) {
    // Indexed by the numeric value of Option, so the rows must keep the order of that enum; a row
    // out of place would show and change another setting.
    static const std::vector<OptionRow> rows = {
        {"SHAKE", &SaveData::shake, nullptr, {{SaveData::ShakeFull, "FULL"}, {SaveData::ShakeLow, "LOW"}, {SaveData::ShakeOff, "OFF"}}},
        {"FLASHING", nullptr, &SaveData::reduceFlashing, {{0, "NORMAL"}, {1, "REDUCED"}}},
        {"COLOURS", &SaveData::colourVision, nullptr,
         {{SaveData::VisionStandard, "STANDARD"}, {SaveData::VisionDeuteranopia, "DEUTAN"},
          {SaveData::VisionProtanopia, "PROTAN"}, {SaveData::VisionTritanopia, "TRITAN"}}},
        {"TEXT SIZE", &SaveData::textSize, nullptr, {{100, "100%"}, {115, "115%"}, {130, "130%"}}},
        {"HANDED", nullptr, &SaveData::leftHanded, {{0, "RIGHT"}, {1, "LEFT"}}},
        {"AIM", nullptr, &SaveData::relativeAim, {{0, "POINT"}, {1, "DRAG"}}},
        {"AIM SPEED", &SaveData::aimSensitivity, nullptr, {{50, "50%"}, {75, "75%"}, {100, "100%"}, {150, "150%"}, {200, "200%"}}},
        {"VIBRATION", nullptr, &SaveData::vibration, {{1, "ON"}, {0, "OFF"}}},
        {"FRAME RATE", nullptr, &SaveData::matchDisplayRate, {{0, "60"}, {1, "DISPLAY"}}},
    };
    return rows[static_cast<size_t>(o)];
}

// A flag reads as 0 or 1, so it can be matched against the same Choice values as a number.
int ValueOf(const OptionRow& r, const SaveData& d) { return r.number ? d.*(r.number) : (d.*(r.flag) ? 1 : 0); }

// The choice showing now: the saved value, or the nearest below it (a sensitivity from a file).
size_t ChoiceIndex(const OptionRow& r, const SaveData& d) {
    const int v = ValueOf(r, d);
    size_t best = 0;
    for (size_t i = 0; i < r.choices.size(); i++)
        if (r.choices[i].value == v) return i;
    // Without an exact match, a saved aim speed of 120 moves best from 50 to 75 to 100 and skips
    // 150, so it shows as "100%". A value below the whole list, such as 40, leaves the first
    // choice.
    for (size_t i = 0; i < r.choices.size(); i++)
        if (r.choices[i].value < v && r.choices[i].value > r.choices[best].value) best = i;
    return best;
}

}  // namespace

Purchase BuyUpgrade(int k) {
    SaveData& d = SaveManager::Data();
    if (k < 0 || static_cast<size_t>(k) >= d.upgrades.size()) return Purchase::Maxed;
    // A reference, so the raise and the roll-back below act on the record itself.
    int& level = d.upgrades[static_cast<size_t>(k)];
    if (level >= Balance::UpgradeMax) return Purchase::Maxed;
    const int price = Balance::UpgradeCost(level);
    if (Inventory::Get(ItemIds::Coin) < price) return Purchase::NotEnoughCredits;
    ++level;
    // TrySpend's save stores the new level too; should it refuse, the level must not stay raised.
    if (!Inventory::TrySpend(ItemIds::Coin, price, "upgrade")) {
        --level;
        return Purchase::NotEnoughCredits;
    }
    return Purchase::Bought;
}

Purchase BuyItem(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= Balance::ItemCost.size()) return Purchase::Maxed;
    const int price = Balance::ItemCost[static_cast<size_t>(slot)];
    // Grant would cap the count and still take the credits.
    if (Inventory::Get(ItemIds::FromSlot(slot)) == std::numeric_limits<int>::max()) return Purchase::Maxed;
    if (Inventory::Get(ItemIds::Coin) < price) return Purchase::NotEnoughCredits;
    const bool granted =
        Inventory::Grant({Reward{ItemIds::FromSlot(slot), 1}}, "shop_item", [price](SaveData& d) { d.coins -= price; });
    return granted ? Purchase::Bought : Purchase::Maxed;
}

bool TryPayRevive() { return Inventory::TrySpend(ItemIds::Coin, Balance::ReviveCost, "revive"); }

bool ToggleSound() { return Toggle(&SaveData::sound, &SaveData::soundVolume); }
bool ToggleMusic() { return Toggle(&SaveData::music, &SaveData::musicVolume); }

void StepVolume(bool music, int steps) {
    SaveData& d = SaveManager::Data();
    bool& on = music ? d.music : d.sound;
    int& volume = music ? d.musicVolume : d.soundVolume;
    // Off counts as 0 whatever volume is stored, so one step up from off lands on 20 and not on
    // the old volume.
    const int heard = on ? volume : 0;
    // The integer division drops the stepped value to a multiple of 20: 50 and one step up give
    // 70, then 60. The clamp catches steps past either end.
    const int next = std::clamp((heard + VolumeStep * steps) / VolumeStep * VolumeStep, 0, SaveData::MaxVolume);
    // Reaching 0 stores a volume of 0 as well as the off flag, which is why Toggle has to restore
    // a volume when it switches on.
    on = next > 0;
    volume = next;
    SaveAndApply();
}

std::string VolumeText(bool music) {
    const SaveData& d = SaveManager::Data();
    const int heard = (music ? d.music : d.sound) ? (music ? d.musicVolume : d.soundVolume) : 0;
    if (heard <= 0) return DialogText::Switch(false);
    if (heard >= SaveData::MaxVolume) return DialogText::Switch(true);
    return std::to_string(heard) + "%";
}

const char* Caption(Option o) { return Row(o).caption; }

std::string OptionText(Option o) {
    const OptionRow& r = Row(o);
    return r.choices[ChoiceIndex(r, SaveManager::Data())].text;
}

std::string NextOption(Option o) {
    const OptionRow& r = Row(o);
    SaveData& d = SaveManager::Data();
    // Counts on from the choice now shown, so a saved 120 that reads "100%" steps to 150.
    const Choice& next = r.choices[(ChoiceIndex(r, d) + 1) % r.choices.size()];
    if (r.number) {
        d.*(r.number) = next.value;
    } else {
        d.*(r.flag) = next.value != 0;
    }
    SaveAndApply();
    return next.text;
}

}  // namespace lumo::DialogActions
