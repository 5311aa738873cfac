#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FlashAnalysis.h"

namespace lumo {

class Battle;
class BattleView;

// The flashiest moments of a battle, each played in the real battle view on the headless host at
// 60 frames per second and read back frame by frame.
struct Moment {
    std::string name;
    int level = 1;
    // Fast-forward (undrawn) until this holds, at most 600 simulated seconds; none: start at once.
    std::function<bool(const Battle&)> from;
    // Every captured frame before the battle steps; t is real seconds since the capture began.
    std::function<void(Battle&, BattleView&, float t)> act;
    float seconds = 3;
};

const std::vector<Moment>& Moments();

struct CaptureOptions {
    int width = 540;
    int height = 1170;
    int sampleStep = 4;
    bool reduceFlashing = false;
    // Writes every n-th captured frame as PNG into this folder (empty: none).
    std::string framesDir;
    int framesEvery = 6;
};

// Nothing when no offscreen GL context can be made (with a message on stderr).
std::optional<FlashAnalysis::Result> Capture(const Moment& m, const CaptureOptions& o);

}  // namespace lumo
