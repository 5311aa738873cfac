#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "view/SoundSettings.h"

namespace lumo {

class AudioClip;
class Node;

// Every sound of the game is synthesised at start into mono clips at 44100 Hz, on a worker thread
// so the first frame need not wait; effects play on twelve voices in rotation with a per-name
// minimum gap. Stopped by the root's lifetime; tests start clean through the same Stop().
namespace Sfx {

constexpr int Rate = 44100;
constexpr int VoiceCount = 12;
constexpr int MusicLength = 756000;
// The music's volume with the music slider at its top.
constexpr float MusicVolume = 0.3f;
// Wave shapes: 0 sine, 1 square, 2 sawtooth.
constexpr int Sine = 0;
constexpr int Square = 1;
constexpr int Saw = 2;

float Wave(int shape, float phase);

// These draw their noise from the effects' generator (seed 5), so the order of calls matters.
std::vector<float> Tone(float dur, float f0, float f1, float vol, float noise, int shape);
std::vector<float> Boom(float dur, float vol);
std::vector<float> Seq(std::span<const float> notes, float each, float vol, int shape);
// Uses its own generator (seed 11). voices picks which of the four voices are mixed in (tests
// listen to one at a time); the game always plays all of them.
constexpr int MusicKick = 1, MusicBass = 2, MusicHat = 4, MusicArp = 8;
constexpr int MusicAllVoices = MusicKick | MusicBass | MusicHat | MusicArp;
std::vector<float> Music(int voices = MusicAllVoices);

// The whole clip table in build order, synthesised from a freshly seeded generator: the same
// samples on every call and every run.
std::vector<std::pair<std::string, std::vector<float>>> BuildClips();

// Makes the voices and starts the synthesis; the clips arrive (and the music starts) on a later
// frame. Sounds played before then are skipped.
void Init(Node* host);
// True once the clips are installed.
bool IsReady();
// Waits for the synthesis and installs the clips now (tests, and anyone who needs them at once).
void WaitUntilReady();
// The switches start on at full volume; setting them starts or stops the music and sets its volume
// at once. Effects play at their volume times the sound volume.
void SetSettings(const SoundSettings& settings);
const SoundSettings& Settings();
void Add(const std::string& name, const std::vector<float>& samples);
AudioClip* Clip(std::string_view name);
void Play(std::string_view name, float pitch = 1, float volume = 1, float minGap = 0);
void MusicPitch(float p);
void Apply();

// Forgets voices, clips, play times and the switches, and reseeds the generator.
void Stop();

}  // namespace Sfx
}  // namespace lumo
