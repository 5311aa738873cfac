/*
 * Builds the strings the dialogs show from plain numbers, flags and names, keeping no state.
 * Upgrade texts turn the multipliers in Balance into signed percentages through Gain and Signed.
 * Account texts all pass the name through ShownName, which upper-cases it code point by code point
 * and falls back to a fixed word when nothing usable is left.
 */
#include "app/dialogs/DialogText.h"

#include <cstdint>
#include <cstdio>

#include "battle/Balance.h"
#include "shared/MathUtil.h"
#include "shared/Utf8.h"

namespace lumo::DialogText {

namespace {

// to_string already brings the minus, so a plus is added just for zero and gains: 0 reads "+0%".
std::string Signed(int p) { return Join(p >= 0 ? "+" : "", std::to_string(p), "%"); }

// Percent gains are worked out in single precision, as the battle uses the multipliers.
int Gain(float mul) { return RoundToInt((mul - 1.0f) * 100.0f); }

// The code points Unicode classes as white space; zero-width ones such as U+200B are not among
// them.
bool IsSpace(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Upper case independent of the device language, for the scripts the display font carries
// (Latin, Greek, Cyrillic); anything else is kept as it is.
uint32_t UpperCodePoint(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c == 0xB5) return 0x39C;
    // Latin-1 small letters sit 0x20 above their capitals; 0xF7 is left out because it is the
    // division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    // Must come before the pair rule below, which would clear the low bit and turn the dotless i
    // into 0x130, the dotted capital.
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    // Capitals are even here and each small letter follows as the next odd code, so clearing the
    // low bit gives the capital: 0x101 becomes 0x100.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~1u;
    // The parity is reversed in these ranges: 0x13A steps back to 0x139.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) ? c : c - 1;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    // Final sigma shares its capital with the ordinary one; the subtraction in the next rule would
    // give 0x3A2, which is no letter.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    const bool pairedOddLower = (c >= 0x461 && c <= 0x481) || (c >= 0x48B && c <= 0x4BF) || (c >= 0x4D1 && c <= 0x4FF);
    if (pairedOddLower && (c & 1u)) return c - 1;
    if (c >= 0x4C2 && c <= 0x4CE && !(c & 1u)) return c - 1;
    return c;
}

// The upper-cased name, or an empty text when it is empty or white space only.
std::string UpperName(const std::string& name) {
    std::string out;
    bool blank = true;
    for (size_t i = 0; i < name.size();) {
        // Next moves i past the code point it reads, which is why the loop header has no step.
        const uint32_t cp = Utf8::Next(name, i);
        blank = blank && IsSpace(cp);
        Utf8::Append(out, UpperCodePoint(cp));
    }
    return blank ? std::string() : out;
}

}  // namespace

std::string Percent(float share) { return Join(std::to_string(RoundToInt(share * 100.0f)), "%"); }

std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string VictoryTitle(bool bigBoss) { return bigBoss ? "BOSS DOWN" : "SECTOR CLEARED"; }

std::string NextCaption(int level) { return level >= Balance::Levels ? "ENDLESS BREACH" : "NEXT SECTOR"; }

std::string ReviveCaption() { return Join("REBOOT  ", std::to_string(Balance::ReviveCost)); }

std::string WaveClearedTitle(int wave) { return Join("WAVE ", TwoDigits(wave), " CLEARED"); }

std::string Combo(int bestCombo) { return Join("x", std::to_string(bestCombo)); }

std::string UpgradeEffect(int k, int lv) {
    switch (k) {
        case 0: return Join("DAMAGE ", Signed(Gain(Balance::DamageMul(lv))));
        // The multiplier is inverted to show a gain in rate: 0.8 gives 1.25 and reads "+25%".
        case 1: return Join("RATE ", Signed(Gain(1.0f / Balance::FireMul(lv))));
        // An absolute figure, not a percentage: a bonus of 5 reads "SHIELD 15".
        case 2: return Join("SHIELD ", std::to_string(RoundToInt(Balance::ShieldBonus(lv) + 10.0f)));
        case 3: return Join("CHARGE ", Signed(Gain(Balance::ChargeMul(lv))));
        default: return "";
    }
}

std::string UpgradeLine(int k, int lv) { return Join("LV ", std::to_string(lv), "   ", UpgradeEffect(k, lv)); }

std::string Wallet(const std::string& credits) { return Join("CREDITS  ", credits); }

std::string Owned(int count) { return Join("OWNED ", std::to_string(count)); }

// The settings dialog compares a volume text with Switch(false) to pick its colour, so VolumeText
// has to take its "OFF" from here.
std::string Switch(bool on) { return on ? "ON" : "OFF"; }

std::string ShownName(const std::string& displayName, const std::function<bool(const std::string&)>& fontCanDraw) {
    std::string name = UpperName(displayName);
    // The font is asked about the upper-cased name, the form that gets drawn; an empty function
    // skips the test.
    if (name.empty() || (fontCanDraw && !fontCanDraw(name))) name = "PLAYER";
    return name;
}

std::string AccountLine(bool ready, const std::string& displayName,
                        const std::function<bool(const std::string&)>& fontCanDraw) {
    if (!ready) return "NOT SIGNED IN";
    return Join("SIGNED IN AS ", ShownName(displayName, fontCanDraw));
}

std::string SignedOutLine(const std::string& displayName, const std::function<bool(const std::string&)>& fontCanDraw) {
    return Join("SIGNED OUT OF ", ShownName(displayName, fontCanDraw));
}

std::string SignedInToast(const std::string& displayName, const std::function<bool(const std::string&)>& fontCanDraw) {
    return Join("Signed in as ", ShownName(displayName, fontCanDraw));
}

std::string Footer(const std::string& version) { return Join("LUMO VELDRIX  v", version); }

}  // namespace lumo::DialogText
