#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "view/Sfx.h"

namespace lumo {
namespace {

constexpr double Rate = 44100;

// Frequency from the first and last of a list of once-per-cycle sample positions.
double FrequencyOf(const std::vector<int>& onsets) {
    if (onsets.size() < 2) return 0;
    return static_cast<double>(onsets.size() - 1) * Rate / static_cast<double>(onsets.back() - onsets.front());
}

// Samples where a wave turns from negative to positive, in [from, to).
std::vector<int> RisingEdges(const std::vector<float>& s, int from, int to) {
    std::vector<int> out;
    for (int i = from + 1; i < to; i++)
        if (s[static_cast<size_t>(i - 1)] < 0 && s[static_cast<size_t>(i)] >= 0) out.push_back(i);
    return out;
}

TEST(SfxPitch, LongSeqNoteStaysAtItsFrequency) {
    // Twenty seconds of one note: its running phase reaches 8800 cycles, where a float phase
    // would step in whole thousandths of a cycle and play 2 % flat.
    const std::array<float, 1> a4{440};
    const auto s = Sfx::Seq(a4, 20.0f, 0.5f, Sfx::Square);
    const int end = static_cast<int>(20.0f * 44100);
    EXPECT_NEAR(FrequencyOf(RisingEdges(s, 0, 44100)), 440, 0.05);
    EXPECT_NEAR(FrequencyOf(RisingEdges(s, end - 44100, end)), 440, 0.05);
}

// The last bar of the loop, where the running phases are largest.
constexpr int LastBar = 7;
const std::array<float, 4> LastChord{196, 246.9f, 293.7f, 392};
const float Sixteenth = 15.0f / 112.0f;
const float Eighth = 15.0f / 56.0f;

// First sample i with trunc((i / 44100) / step) >= k, the way the music counts its steps.
int StepStart(float step, int k) {
    int i = static_cast<int>(static_cast<float>(k) * step * 44100.0f) - 2;
    while (static_cast<int>(static_cast<float>(i) / 44100.0f / step) < k) i++;
    return i;
}

TEST(SfxPitch, ArpeggioNotesOfTheLastBarAreInTune) {
    const auto arp = Sfx::Music(Sfx::MusicArp);
    for (int s = LastBar * 16; s < LastBar * 16 + 16; s++) {
        const double want = LastChord[static_cast<size_t>(s % 4)] * (s % 8 >= 4 ? 2.0 : 1.0);
        const int from = StepStart(Sixteenth, s), to = StepStart(Sixteenth, s + 1);
        // Edges on both sides of a note change belong to two notes: keep the inner ones.
        const auto edges = RisingEdges(arp, from + 1, to - 1);
        ASSERT_GE(edges.size(), 20u) << "sixteenth " << s;
        EXPECT_NEAR(FrequencyOf(edges) / want, 1.0, 0.002) << "sixteenth " << s << " asked for " << want << " Hz";
    }
}

TEST(SfxPitch, BassOfTheLastBarsIsInTune) {
    const auto bass = Sfx::Music(Sfx::MusicBass);
    struct Case { int eighth; double hz; };
    // Bars 6 and 7 (41.2 and 49 Hz); the last eighth of each eight plays an octave up.
    const Case cases[] = {{48, 41.2}, {50, 41.2}, {54, 41.2}, {55, 82.4}, {57, 49}, {60, 49}, {63, 98}};
    for (const Case& c : cases) {
        const int from = StepStart(Eighth, c.eighth), len = StepStart(Eighth, c.eighth + 1) - from;
        // Each cycle ends in the saw's drop, which the low-pass turns into a run of falling
        // samples; count the start of each run while the eighth's envelope is still loud.
        std::vector<int> drops;
        bool falling = true;
        for (int i = from + 40; i < from + len * 7 / 10; i++) {
            const float d = bass[static_cast<size_t>(i)] - bass[static_cast<size_t>(i - 1)];
            if (d < -0.02f && !falling) drops.push_back(i);
            falling = d < -0.02f;
        }
        ASSERT_GE(drops.size(), 4u) << "eighth " << c.eighth;
        EXPECT_NEAR(FrequencyOf(drops) / c.hz, 1.0, 0.002) << "eighth " << c.eighth;
    }
}

}  // namespace
}  // namespace lumo
