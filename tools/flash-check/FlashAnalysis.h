#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "shared/Color.h"

namespace lumo {

// Counts general and red flashes in a sequence of frames the way the photosensitivity guidelines
// define them. A transition is a change of at least 10 % of the maximum relative luminance with
// the darker state below 0.80 (a red transition: a change of the red value by more than 20 with
// one state saturated red), tracked per sample point from one extreme to the next, so slow fades
// count as well as cuts. A screen transition is one in which more than a quarter of the frame
// turns the same way within a few frames; a flash is a pair of opposing screen transitions, and a
// one-second window fails when it holds more than three. A block transition is the same change
// of one block's mean (the frame cut into BlocksX x BlocksY): how fast any smaller area strobes.
class FlashAnalysis {
public:
    static constexpr int FramesPerSecond = 60;
    static constexpr int MaxFlashesPerSecond = 3;
    // Transitions of one sample point this many frames apart still count as one screen change.
    static constexpr int GatherFrames = 6;
    static constexpr float ScreenShare = 0.25f;
    static constexpr int BlocksX = 3, BlocksY = 6;

    struct Result {
        int frames = 0;
        int failingWindows = 0;            // one-second windows with more than three flashes, of either kind
        int generalPerSecond = 0;          // the most general flashes in any one-second window
        int redPerSecond = 0;
        float largestChange = 0;           // the largest luminance change reached by a quarter of the frame
        float largestChangeArea = 0;       // the largest share of the frame changing by a transition's worth at once
        float largestRedArea = 0;          // the same for red transitions
        float strobeHz = 0;                // the fastest any block flashes, in flashes per second
    };

    // Samples every `step`-th pixel of each row and column of a width x height frame.
    FlashAnalysis(int width, int height, int step);

    // One frame, row 0 at the bottom, as the offscreen context reads it.
    void Add(const std::vector<Color32>& pixels);
    Result Finish() const;

private:
    struct Tracker {
        float extreme = 0;
        int8_t dir = 0;  // of the last counted transition: +1 up, -1 down, 0 none yet
        float lo = 0, hi = 0;  // before the first transition
        bool started = false;
        // Feeds a value; returns +1/-1 for a transition completed now, else 0.
        int Feed(float v, float threshold, bool needDark);
    };
    struct Channel {
        std::vector<Tracker> points;
        std::vector<int> lastFrame;   // frame of each point's last transition
        std::vector<int8_t> lastDir;
        int8_t screenDir = 0;
        std::vector<int> screenTransitions;  // frames
        float largestArea = 0;
    };
    void FeedChannel(Channel& ch, const std::vector<float>& values, float threshold, bool needDark);
    static int MostInWindow(const std::vector<int>& frames);

    int width, height, step;
    int sw, sh;
    int frame = 0;
    Channel general, red;
    std::vector<float> lum, redValue;
    // Luminance of the last frames, for the largest change over a quarter of the frame.
    static constexpr std::array<int, 6> Lags = {1, 2, 4, 8, 15, 30};
    std::vector<std::vector<float>> history;
    float largestChange = 0;
    std::vector<float> scratch;
    std::vector<Tracker> blocks;
    std::vector<std::vector<int>> blockTransitions;
};

}  // namespace lumo
