#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace lumo {

// Mono float samples in [-1, 1] at a fixed rate (44100 by default).
class AudioClip : public Asset {
public:
    static constexpr int DefaultRate = 44100;
    // A rate below 1 becomes 44100 (with a log line).
    static AudioClip* Create(std::string name, std::vector<float> samples, int frequency = DefaultRate);

    std::span<const float> Samples() const { return *samples; }
    int SampleCount() const { return static_cast<int>(samples->size()); }
    int Frequency() const { return frequency; }
    float Length() const { return static_cast<float>(samples->size()) / static_cast<float>(frequency); }
    // Shared with the mixer, which may still be reading after the clip is destroyed.
    const std::shared_ptr<const std::vector<float>>& SharedSamples() const { return samples; }

private:
    AudioClip(std::string name, std::vector<float> s, int f);
    std::shared_ptr<const std::vector<float>> samples;
    int frequency;
};

}  // namespace lumo
