#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace lumo {

// Plays a clip through the mixer. pitch scales the playback rate (the mixer resamples linearly);
// volume scales the samples. Changes take effect at the mixer's next buffer. Play restarts the
// clip from its beginning; a source that is not live (disabled, inactive) is silent.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    void SetClip(AudioClip* c);
    AudioClip* Clip() const { return clip.Get(); }
    void SetPitch(float p);
    float Pitch() const { return pitch; }
    void SetVolume(float v);
    float Volume() const { return volume; }
    void SetLoop(bool l);
    bool Loop() const { return loop; }

    void Play();
    void Stop();
    // True from Play until the clip has ended (never ends when looping) or Stop.
    bool IsPlaying() const;
    // Playback position in seconds of the clip.
    float TimePosition() const;

    void OnDisable() override;

private:
    void Push();
    AssetRef<AudioClip> clip;
    float pitch = 1;
    float volume = 1;
    bool loop = false;
    int voice;
};

}  // namespace lumo
