#pragma once
#include <string>

namespace lumo::Labels {

// n written with at least two digits: 7 -> "07", 100 -> "100".
std::string TwoDigits(int n);
// "BOSS 10" on a big boss level, else "SECTOR 07".
std::string Level(int level, bool big);
// "WAVE 03".
std::string Wave(int wave);

}  // namespace lumo::Labels
