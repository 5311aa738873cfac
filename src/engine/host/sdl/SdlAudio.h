#pragma once

namespace lumo {

// The SDL audio device that pulls the engine's mixer (44100 Hz, stereo float).
// SDL_AUDIODRIVER=disk captures the device output to a file.
namespace SdlAudio {

// False (with one log line) when no device could be opened; the game then runs silent.
bool Open();
void Close();

}  // namespace SdlAudio
}  // namespace lumo
