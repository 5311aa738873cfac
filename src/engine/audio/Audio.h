#pragma once
#include <span>

namespace lumo {

// The mixer behind every AudioSource, and the global listener volume. Open starts the SDL audio
// device (44100 Hz, stereo float); with no device the game stays silent without errors, and
// Mix can still be called directly (tests). SDL_AUDIODRIVER=disk captures the device output.
// Tests start clean with ResetForTests().
namespace Audio {

constexpr int OutputRate = 44100;

// False (with one log line) when no device could be opened.
bool Open();
void Close();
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
