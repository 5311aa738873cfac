#pragma once
#include "shared/Color.h"
#include "view/ViewSettings.h"

namespace lumo {

// How a colour looks to an eye with one kind of colour vision deficiency, at full severity (the
// linear-RGB matrices of Machado, Oliveira and Fernandes, 2009). For checking palettes and for
// simulated screenshots; Standard returns the colour unchanged.
namespace VisionSim {

Color Simulate(Color c, ColourVision v);

}  // namespace VisionSim
}  // namespace lumo
