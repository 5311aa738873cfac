#pragma once
#include <array>
#include <cstdint>

namespace lumo {

// Picks the world's render scale from measured frame costs, so a frame fits the display's
// interval on any device: a phone's GPU, a browser, a processor that rasterises every pixel.
// Over a short window of frames it lowers the scale in one proportional step when the median
// frame misses the budget, and raises it by a small step when even the slow frames leave clear
// headroom. The last scale that missed is not tried again before a hold has passed; a raise that
// misses at once goes straight back and doubles the hold, so it never pumps. Where only the
// display's pace is seen (a browser's frame intervals never show headroom), every on-time window
// tries the next step up under the same hold.
// Plain arithmetic: no clock, no GPU; the caller feeds it one cost per frame.
class AdaptiveScale {
public:
    struct Settings {
        float floor = 0.35f;
        float ceiling = 1;
        float start = 1;
        float budget = 1.0f / 60.0f;  // the display's interval, seconds
    };
    static constexpr int Window = 20;
    // A frame slower than this share of the budget misses the display's interval.
    static constexpr float MissShare = 1.15f;
    // A raise needs even the window's slow frames under this share.
    static constexpr float HeadroomShare = 0.7f;
    // Where a lowered scale aims its median, as a share of the budget.
    static constexpr float AimShare = 0.85f;
    static constexpr float RaiseStep = 1.12f;
    static constexpr int BaseHold = 120;
    static constexpr int MaxHold = 3600;

    explicit AdaptiveScale(Settings settings);

    // One frame's cost in seconds: its busy time, or (paceOnly) the interval between displayed
    // frames. Returns the scale for the frames that follow.
    float Step(float seconds, bool paceOnly = false);
    float Scale() const { return scale; }
    float Floor() const { return settings.floor; }
    float Ceiling() const { return settings.ceiling; }
    // The last full window's median cost in seconds (0 before the first).
    float MedianCost() const { return median; }
    int Changes() const { return changes; }

private:
    void SetScale(float s);

    Settings settings;
    float scale;
    std::array<float, Window> costs{};
    int count = 0;
    float median = 0;
    int changes = 0;
    int64_t frame = 0;
    int64_t lastMiss = -1;
    int64_t lastRaise = -1;
    float missScale = 0;
    float beforeRaise = 0;
    int hold = BaseHold;
};

}  // namespace lumo
