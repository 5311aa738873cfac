/*
 * Plays named effects on a rotating set of audio sources and loops the music on one more. Init
 * adds the sources and a watcher to the host and starts the background synthesis; once that is
 * done, Install registers each clip through Add and calls Apply, which starts the music if the
 * settings allow it. Everything lives in the single State behind S(), which Stop replaces with a
 * fresh one.
 */
#include "view/Sfx.h"

#include <array>
#include <cmath>
#include <map>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SampleJob.h"
#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "shared/Log.h"
#include "shared/MathUtil.h"
#include "view/SfxState.h"

namespace lumo::Sfx {

namespace {

struct State {
    // The transparent std::less<> lets Clip and Play search by string_view without building a
    // std::string.
    std::map<std::string, AssetRef<AudioClip>, std::less<>> clips;
    std::map<std::string, float, std::less<>> lastPlayed;
    std::array<AudioSource*, VoiceCount> voices{};
    bool hasVoices = false;
    int next = 0;
    AudioSource* music = nullptr;
    SoundSettings settings;
    SampleJob synthesis;
    bool ready = false;
};

State& S() {
    static State s;
    return s;
}

// Installs the clips once the worker has synthesised them; then the music may start.
void Install() {
    State& s = S();
    for (auto& [name, samples] : s.synthesis.Take()) {
        Add(name, samples);
        // Each sound's gap entry is made here, so its first play in a battle allocates nothing.
        s.lastPlayed.emplace(name, -INFINITY);
    }
    s.ready = true;
    Apply();
}

// Looks for the finished synthesis once a frame.
class SynthesisWatch : public Component {
public:
    void Update() override {
        if (S().synthesis.Ready()) Install();
        // Also reached when WaitUntilReady did the installing, so the watcher goes away either
        // way.
        if (S().ready) Scene::Destroy(this);
    }
};

}  // namespace

void Init(Node* host) {
    State& s = S();
    if (s.hasVoices) return;
    if (!host) {
        Log::Warning("[Sfx] Init needs a host object; staying silent");
        return;
    }
    if (Application::IsBatchMode()) Audio::SetListenerVolume(0);
    for (AudioSource*& v : s.voices) v = host->AddComponent<AudioSource>();
    s.hasVoices = true;
    s.music = host->AddComponent<AudioSource>();
    s.music->SetLoop(true);
    s.music->SetVolume(MusicVolume * s.settings.musicVolume);
    s.synthesis.Start(BuildClips);
    host->AddComponent<SynthesisWatch>();
}

bool IsReady() { return S().ready; }

void WaitUntilReady() {
    if (S().synthesis.Pending()) Install();
}

void SetSettings(const SoundSettings& settings) {
    S().settings = settings;
    Apply();
}

const SoundSettings& Settings() { return S().settings; }

// A clip found under Audio/ takes precedence; the samples are used only when there is none.
void Add(const std::string& name, const std::vector<float>& samples) {
    AudioClip* clip = Resources::LoadAudioClip("Audio/" + name);
    if (!clip) clip = AudioClip::Create(name, samples, Rate);
    S().clips[name] = clip;
}

AudioClip* Clip(std::string_view name) {
    auto& clips = S().clips;
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second.Get();
}

void Play(std::string_view name, float pitch, float volume, float minGap) {
    State& s = S();
    if (!s.hasVoices || !s.settings.SoundHeard()) return;
    const float now = Time::UnscaledTime();
    auto it = s.lastPlayed.find(name);
    // The gap runs from the last accepted call, because a dropped one leaves the time alone: with
    // minGap 0.05 after a play at 1.00, 1.03 is dropped and 1.06 plays. An accepted call is
    // recorded even if its clip is not there yet.
    if (minGap > 0 && it != s.lastPlayed.end() && now - it->second < minGap) return;
    if (it == s.lastPlayed.end()) {
        s.lastPlayed.emplace(std::string(name), now);
    } else {
        it->second = now;
    }
    AudioClip* clip = Clip(name);
    if (!clip) return;
    // Takes the next voice even if it is still sounding, so the thirteenth sound reuses the first
    // voice.
    AudioSource* v = s.voices[static_cast<size_t>(s.next)];
    s.next = (s.next + 1) % VoiceCount;
    v->SetPitch(pitch);
    v->SetVolume(volume * s.settings.soundVolume);
    v->SetClip(clip);
    v->Play();
}

void MusicPitch(float p) {
    AudioSource* m = S().music;
    if (!m) return;
    const float pitch = m->Pitch();
    // Each call covers a tenth of the remaining distance, so callers must repeat it: from 1
    // towards 2 the pitch goes 1.1, then 1.19.
    m->SetPitch(Lerp(pitch, p, 0.1f));
}

// Does nothing before Init has made the music source. Music that is already playing is not
// restarted, so a volume change does not send it back to the beginning.
void Apply() {
    State& s = S();
    if (!s.music) return;
    s.music->SetVolume(MusicVolume * s.settings.musicVolume);
    if (!s.settings.MusicHeard()) {
        if (s.music->IsPlaying()) s.music->Stop();
    } else if (!s.music->IsPlaying() && Clip("music")) {
        s.music->SetClip(Clip("music"));
        s.music->Play();
    }
}

void Stop() {
    S().synthesis.Take();  // the worker draws from the generator reseeded below
    // This clears hasVoices too, so Init can run again.
    S() = State{};
    Detail::Rng() = Random(5);
}

}  // namespace lumo::Sfx
