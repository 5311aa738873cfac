#pragma once
#include <span>

namespace lumo {

// The mixer behind every AudioSource, and the global listener volume. A host's audio device
// (44100 Hz, stereo float) pulls Mix from its own thread; with no device the game stays silent
// without errors, the frame moves voices on in real time, and Mix can still be called directly
// (tests). Tests start clean with ResetForTests().
namespace Audio {

constexpr int OutputRate = 44100;

// Set by the host while its device pulls Mix.
void SetDeviceOpen(bool open);
bool DeviceOpen();

float ListenerVolume();
void SetListenerVolume(float v);   // clamped to [0, 1]

// Mixes every playing voice into interleaved stereo frames (both channels carry the mono mix),
// clipped to [-1, 1]. This is what the device callback runs.
void Mix(std::span<float> interleavedStereo);
// Mono convenience for tests: one value per frame.
void MixMono(std::span<float> out);

int PlayingVoices();
void ResetForTests();

}  // namespace Audio
}  // namespace lumo
