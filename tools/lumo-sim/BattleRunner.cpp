/*
 * Reads the options of a headless battle and runs the battle by them. ParseRunOptions fills a
 * RunOptions using the small parsers above it, which report failure as false or as a message, an
 * empty string meaning success. RunBattle applies the grants and then loops: revive if due, ease
 * the aim, trigger overdrive and items, step the driver, check. With a recorder, actions are
 * recorded in the order they happen, so moving one also changes the replay.
 */
#include "BattleRunner.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "battle/Balance.h"
#include "battle/BattleCheck.h"
#include "battle/BattleDriver.h"
#include "shared/MathUtil.h"

namespace lumo {

const char* StateName(BattleState s) {
    switch (s) {
        case BattleState::Playing: return "Playing";
        case BattleState::Won: return "Won";
        case BattleState::Lost: return "Lost";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // about a state added later.
    return "?";
}

int EarnedStars(const Battle& b) { return b.state == BattleState::Won ? b.Stars() : 0; }

namespace {

// Accepts a complete finite number only. Empty text needs its own test because strtof then stops
// at the terminator, as it does after a good number; isfinite turns away "inf", "nan" and values
// too large for a float.
bool ParseFloat(const std::string& text, float& out) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The bounds are tested on the long, so the cast to int cannot lose anything.
bool ParseInt(const std::string& text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// "a,,b" gives an empty middle part, but a separator at the end adds none, and empty text gives no
// parts at all.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// lo is written only after all four levels have passed, so bad text leaves it unchanged.
std::string ParseLoadout(const std::string& text, Loadout& lo) {
    const auto parts = Split(text, ',');
    int v[4];
    if (parts.size() != 4) return "--loadout takes DMG,FIRE,SHIELD,CHARGE";
    for (int i = 0; i < 4; i++) {
        if (!ParseInt(parts[i], v[i]) || v[i] < 0 || v[i] > Balance::UpgradeMax) {
            return "--loadout levels are 0.." + std::to_string(Balance::UpgradeMax) + ": " + text;
        }
    }
    lo.dmgLv = v[0];
    lo.fireLv = v[1];
    lo.shieldLv = v[2];
    lo.chargeLv = v[3];
    return {};
}

std::string ParseUses(const std::string& text, std::vector<ItemUse>& uses) {
    for (const std::string& part : Split(text, ',')) {
        const auto at = part.find('@');
        if (at == std::string::npos) return "--use takes ITEM@SECONDS: " + part;
        const std::string name = part.substr(0, at);
        ItemUse use;
        if (name == "emp") {
            use.item = SimItem::Emp;
        } else if (name == "freeze") {
            use.item = SimItem::Freeze;
        } else if (name == "orbital") {
            use.item = SimItem::Orbital;
        } else {
            return "unknown item '" + name + "' (emp, freeze, orbital)";
        }
        if (!ParseFloat(part.substr(at + 1), use.at) || use.at < 0) return "bad time in --use: " + part;
        uses.push_back(use);
    }
    return {};
}

}  // namespace

void UseItem(Battle& b, SimItem item) {
    switch (item) {
        case SimItem::Emp: b.UseEmp(); break;
        case SimItem::Freeze: b.UseFreeze(); break;
        case SimItem::Orbital: b.UseOrbital(); break;
    }
}

namespace {

// Does nothing without a recorder, which spares RunBattle a test at each action.
void Record(ReplayWriter* recorder, ReplayEvent e, int value = 0) {
    if (recorder) recorder->Event(e, value);
}

ReplayEvent EventOf(SimItem item) {
    switch (item) {
        case SimItem::Emp: return ReplayEvent::Emp;
        case SimItem::Freeze: return ReplayEvent::Freeze;
        case SimItem::Orbital: return ReplayEvent::Orbital;
    }
    return ReplayEvent::Emp;
}

}  // namespace

// A repeated single-valued option overwrites the earlier one, while --grant and --use accumulate.
// On an error o may be partly filled, even with the value just refused, so callers should not go
// on to use it.
std::string ParseRunOptions(int argc, char** argv, int first, RunOptions& o, std::vector<std::string>* rest) {
    bool aimSet = false;
    for (int i = first; i < argc; i++) {
        const std::string a = argv[i];
        // Takes the next word whatever it looks like, so "--aim -0.5" works. Moving i here keeps
        // the loop from reading the value as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--revive") {
            o.revive = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--aim") {
            if (!value(v) || !ParseFloat(v, o.aim)) return "--aim takes an angle in radians";
            aimSet = true;
        } else if (a == "--seconds") {
            if (!value(v) || !ParseFloat(v, o.seconds) || o.seconds < 0 || o.seconds > MaxSeconds) {
                return "--seconds takes simulated seconds 0.." + std::to_string(static_cast<int>(MaxSeconds));
            }
        } else if (a == "--dt") {
            if (!value(v) || !ParseFloat(v, o.dt) || o.dt < MinDt || o.dt > BattleDriver::MaxStep) {
                return "--dt takes seconds 0.001..0.05";
            }
        } else if (a == "--loadout") {
            if (!value(v)) return "--loadout takes DMG,FIRE,SHIELD,CHARGE";
            if (auto err = ParseLoadout(v, o.loadout); !err.empty()) return err;
        } else if (a == "--grant") {
            if (!value(v)) return "--grant takes gate names";
            for (const std::string& name : Split(v, ',')) {
                const GateType g = GateTypeFromName(name.c_str());
                // GateType::Count stands for a name that was not found.
                if (g == GateType::Count) return "unknown gate '" + name + "'";
                o.grants.push_back(g);
            }
        } else if (a == "--overdrive") {
            if (!value(v) || v != "auto") return "--overdrive takes 'auto'";
            o.overdriveAuto = true;
        } else if (a == "--view-top") {
            if (!value(v) || !ParseFloat(v, o.viewTop) || o.viewTop < MinViewTop || o.viewTop > MaxViewTop) {
                return "--view-top takes world units 40..120";
            }
        } else if (a == "--record") {
            if (!value(o.recordPath) || o.recordPath.empty()) return "--record takes a file name";
        } else if (a == "--use") {
            if (!value(v)) return "--use takes ITEM@SECONDS,...";
            if (auto err = ParseUses(v, o.uses); !err.empty()) return err;
        } else if (rest) {
            // The value of an unknown option arrives here as a word of its own on the next pass,
            // so the caller has to pair them up again.
            rest->push_back(a);
        } else {
            return "unknown option '" + a + "'";
        }
    }
    // Tested after the loop so that the order of the two options does not matter. aimSet is needed
    // because an aim of 0 is both the default and a valid choice.
    if (aimSet && o.autopilot) return "--aim and --autopilot are alternatives: give one of them";
    return {};
}

RunOutcome RunBattle(Battle& b, const RunOptions& o, const FxListener& onFx, ReplayWriter* recorder) {
    RunOutcome out;
    b.ViewTop = o.viewTop;
    for (GateType g : o.grants) {
        Record(recorder, ReplayEvent::Grant, static_cast<int>(g));
        b.Grant(g);
    }
    std::vector<bool> used(o.uses.size(), false);
    b.aim = Clamp(o.aim, -Balance::MaxAim, Balance::MaxAim);
    BattleDriver driver(b, o.autopilot ? BattleDriver::AimMode::Auto : BattleDriver::AimMode::Hold);
    driver.recorder = recorder;

    // Bounded by MaxSeconds / MinDt, far inside an int.
    const int maxSteps = static_cast<int>(std::ceil(static_cast<double>(o.seconds) / o.dt));
    // The step count is rounded up: 0.05 s at a dt of 0.02 is 2.5 steps, so 3 are run. With 0
    // seconds the loop does not run at all.
    for (int step = 0; step < maxSteps; step++) {
        // Must come before the state test below, which would otherwise end the run on the loss.
        // out.revived limits this to one revive; a second loss ends the run.
        if (b.state == BattleState::Lost && o.revive && !out.revived) {
            out.revived = true;
            Record(recorder, ReplayEvent::Revive);
            b.Revive();
        }
        if (b.state != BattleState::Playing) break;

        driver.EaseAim(o.dt);
        // Recorded only when TryOverdrive succeeds, whereas an item is recorded before its use and
        // whatever comes of it.
        if (o.overdriveAuto && b.OverdriveReady() && b.TryOverdrive()) Record(recorder, ReplayEvent::Overdrive);
        for (size_t k = 0; k < o.uses.size(); k++) {
            // Fires at the start of the first step whose time has reached the request, once per
            // entry. An entry timed after the battle's end is not used.
            if (!used[k] && b.time >= o.uses[k].at) {
                used[k] = true;
                Record(recorder, EventOf(o.uses[k].item));
                UseItem(b, o.uses[k].item);
            }
        }

        driver.Step(o.dt, [&](const Fx& f) {
            const int t = static_cast<int>(f.type);
            // The range test protects fxCounts from a type outside the array; the listener still
            // gets such an effect.
            if (t >= 0 && t < FxTypeCount) out.fxCounts[t]++;
            if (onFx) onFx(b, f);
        });
        // Counted before the check, so a step that breaks an invariant is included and out.steps
        // equals the number in the message.
        out.steps++;

        if (o.check) {
            if (std::string err = CheckInvariants(b); !err.empty()) {
                out.error = "step " + std::to_string(step + 1) + " (t=" + std::to_string(b.time) + "): " + err;
                break;
            }
        }
    }
    return out;
}

}  // namespace lumo
