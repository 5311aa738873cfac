#pragma once

namespace lumo {

// `lumo-assets shot OUT.png --battle LEVEL ...`: steps the real battle view headless at a fixed
// 1/60 s and writes the last frame. argv[first..] are the options after OUT.png. Returns the
// exit status (2 for bad options, with a message on stderr).
int BattleShot(const char* out, int argc, char** argv, int first);

}  // namespace lumo
