#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace lumo {

// The words and figures the run and menu dialogs show, apart from their widgets, so each can be
// checked on its own. Numbers with thousands separators are left to Ui::Num by the callers.
namespace DialogText {

inline constexpr int UpgradeCount = 4;
inline constexpr int ItemSlots = 3;

// Index = position in the save's upgrades and in the loadout: damage, fire rate, shield, charge.
inline constexpr std::array<std::string_view, UpgradeCount> UpgradeNames = {"FIREPOWER", "FIRE RATE", "SHIELD CELLS",
                                                                            "OVERDRIVE COIL"};
inline constexpr std::array<std::string_view, UpgradeCount> UpgradeIcons = {"Multi", "Rapid", "Shield", "Overdrive"};
// Index = item slot: EMP, time freeze, orbital strike.
inline constexpr std::array<std::string_view, ItemSlots> ItemNames = {"EMP BLAST", "TIME FREEZE", "ORBITAL STRIKE"};
inline constexpr std::array<std::string_view, ItemSlots> ItemIcons = {"Emp", "Freeze", "Orbital"};

// Builds a text by appending: GCC 12 warns falsely about "literal" + std::string temporaries.
template <typename... Parts>
std::string Join(const Parts&... parts) {
    std::string out;
    (out.append(parts), ...);
    return out;
}

// A share of 0..1 as a whole percentage, halves to even: 0.625 reads "62%".
std::string Percent(float share);
// At least two digits: 7 reads "07".
std::string TwoDigits(int n);

std::string VictoryTitle(bool bigBoss);
// After level 100 the next "level" is the endless mode.
std::string NextCaption(int level);
std::string ReviveCaption();
std::string WaveClearedTitle(int wave);
std::string Combo(int bestCombo);

// The effect of upgrade k at level lv ("DAMAGE +60%"); empty for an unknown k.
std::string UpgradeEffect(int k, int lv);
// "LV 5   DAMAGE +60%".
std::string UpgradeLine(int k, int lv);
std::string Wallet(const std::string& credits);
std::string Owned(int count);
std::string Switch(bool on);

// "SIGNED IN AS " + the upper-cased name, "PLAYER" for a blank name or one the font cannot draw,
// "NOT SIGNED IN" without an account. Letters of the scripts the display font carries (Latin,
// Greek, Cyrillic) change case the same on every device; other characters are kept.
std::string AccountLine(bool ready, const std::string& displayName,
                        const std::function<bool(const std::string&)>& fontCanDraw);
// The name as the account line shows it: upper case, "PLAYER" when blank or not drawable.
std::string ShownName(const std::string& displayName, const std::function<bool(const std::string&)>& fontCanDraw);
// The boot screen after a sign-out: "SIGNED OUT OF PILOT".
std::string SignedOutLine(const std::string& displayName, const std::function<bool(const std::string&)>& fontCanDraw);
// The toast when another account's progress comes up: "Signed in as WINGMATE".
std::string SignedInToast(const std::string& displayName, const std::function<bool(const std::string&)>& fontCanDraw);
std::string Footer(const std::string& version);

}  // namespace DialogText
}  // namespace lumo
