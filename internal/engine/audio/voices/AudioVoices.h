#pragma once
#include <memory>
#include <vector>

namespace lumo {

// Internal to the engine: the mixer's voice table, shared by AudioSource and the device callback.
namespace AudioVoices {

struct Settings {
    std::shared_ptr<const std::vector<float>> samples;
    int rate = 44100;
    float pitch = 1;
    float volume = 1;
    bool loop = false;
};

int Allocate();
void Free(int voice);
void Configure(int voice, const Settings& s);  // keeps position and playing state
void Start(int voice);                          // from the beginning
void Stop(int voice);
bool IsPlaying(int voice);
double Position(int voice);                     // in clip samples

}  // namespace AudioVoices
}  // namespace lumo

namespace lumo::AudioVoices {
// Without a device nothing pulls the mix; the frame loop moves voices on in real time instead,
// so clips still end and IsPlaying stays truthful.
void AdvanceWithoutDevice(double seconds);
}  // namespace lumo::AudioVoices
