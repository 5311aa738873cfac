#pragma once
#include "shared/Random.h"

// Shared between the synthesis and the playback halves of Sfx; not for other users.
namespace lumo::Sfx::Detail {

// The effects' noise generator (seed 5).
Random& Rng();

}  // namespace lumo::Sfx::Detail
