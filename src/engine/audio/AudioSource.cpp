/*
 * Holds the playback settings of one mixer voice, which it allocates on construction and frees on
 * destruction. Setters store a sanitised value and push the whole set to the voice.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "audio/voices/AudioVoices.h"

namespace lumo {

AudioSource::AudioSource() : voice(AudioVoices::Allocate()) {}

AudioSource::~AudioSource() { AudioVoices::Free(voice); }

void AudioSource::Push() {
    AudioVoices::Settings s;
    // A missing or destroyed clip leaves samples null, which makes Configure stop a voice that had
    // some.
    if (AudioClip* c = clip.Get()) {
        s.samples = c->SharedSamples();
        s.rate = c->Frequency();
    }
    s.pitch = pitch;
    s.volume = volume;
    s.loop = loop;
    AudioVoices::Configure(voice, s);
}

void AudioSource::SetClip(AudioClip* c) {
    clip = c;
    Push();
}

void AudioSource::SetPitch(float p) {
    // Checked before clamping, because clamp lets NaN through.
    pitch = std::isfinite(p) ? std::clamp(p, 0.0f, 8.0f) : 1.0f;
    Push();
}

void AudioSource::SetVolume(float v) {
    volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    Push();
}

void AudioSource::SetLoop(bool l) {
    loop = l;
    Push();
}

void AudioSource::Play() {
    if (!IsLive()) return;
    // Configure comes first, since Start only plays a voice that already has samples.
    Push();
    AudioVoices::Start(voice);
}

void AudioSource::Stop() { AudioVoices::Stop(voice); }

bool AudioSource::IsPlaying() const { return AudioVoices::IsPlaying(voice); }

float AudioSource::TimePosition() const {
    const AudioClip* c = clip.Get();
    return c ? static_cast<float>(AudioVoices::Position(voice) / c->Frequency()) : 0.0f;
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace lumo
