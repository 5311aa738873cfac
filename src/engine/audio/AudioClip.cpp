/*
 * Builds clips whose samples sit in a shared immutable buffer, and hands each one to the asset
 * registry, which owns it.
 */
#include "engine/audio/AudioClip.h"

#include "shared/Log.h"

namespace lumo {

AudioClip::AudioClip(std::string n, std::vector<float> s, int f)
    : Asset(std::move(n)), samples(std::make_shared<const std::vector<float>>(std::move(s))), frequency(f) {}

AudioClip* AudioClip::Create(std::string name, std::vector<float> samples, int frequency) {
    // Length divides by the rate, and the mixer's step scales with it, so it must be positive.
    if (frequency < 1) {
        Log::Warning("[Audio] clip '" + name + "' has rate " + std::to_string(frequency) + "; using 44100");
        frequency = DefaultRate;
    }
    return Register(std::unique_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), frequency)));
}

}  // namespace lumo
