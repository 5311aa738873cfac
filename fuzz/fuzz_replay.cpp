// The replay reader on arbitrary bytes: it refuses with a message, or accepts a file whose
// encoding reads back as the same replay, and an accepted replay plays without fault (its first
// steps).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "battle/Replay.h"
#include "battle/ReplayPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const lumo::ReplayRead read = lumo::Replay::Read(bytes);
    if (!read.replay) {
        if (read.error.empty()) std::abort();
        return 0;
    }
    const lumo::Replay& r = *read.replay;
    const lumo::ReplayRead again = lumo::Replay::Read(r.Encode());
    if (!again.replay || again.replay->journal != r.journal || again.replay->steps != r.steps ||
        again.replay->finalHash != r.finalHash || again.replay->header.level != r.header.level) {
        std::abort();
    }
    lumo::ReplayPlayer player(r);
    for (int i = 0; i < 600 && player.Next(); i++) {
    }
    return 0;
}
