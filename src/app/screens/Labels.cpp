/*
 * Builds level and wave captions on one helper that pads the bare digits before restoring the
 * sign: -7 gives "-07".
 */
#include "app/screens/Labels.h"

namespace lumo::Labels {

std::string TwoDigits(int n) {
    std::string s = std::to_string(n < 0 ? -n : n);
    if (s.size() < 2) s.insert(0, 1, '0');
    return n < 0 ? "-" + s : s;
}

std::string Level(int level, bool big) { return (big ? "BOSS " : "SECTOR ") + TwoDigits(level); }

std::string Wave(int wave) { return "WAVE " + TwoDigits(wave); }

}  // namespace lumo::Labels
