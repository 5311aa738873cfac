/*
 * Keeps a table of voices addressed by integer handle and mixes the playing ones into a mono
 * buffer. Allocate hands out a handle, Configure gives it samples and settings, and Start makes it
 * play until a clip that does not loop ends or Stop is called. Mix, MixMono and
 * AdvanceWithoutDevice share MixVoices, so playback moves on the same way with or without a
 * device. One mutex guards the voice table, because the device thread mixes while other calls
 * change voices.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "audio/voices/AudioVoices.h"
#include "shared/Log.h"

namespace lumo {
namespace {

struct Voice {
    AudioVoices::Settings s;
    // Fractional read position in source samples; it stays below the sample count, so MixVoices
    // can index without a check.
    double pos = 0;
    bool playing = false;
    bool used = false;
};

struct Mixer {
    std::mutex lock;
    std::vector<Voice> voices;
    std::vector<float> mono;  // scratch for Mix, grown outside steady state only
    float listener = 1;
    std::atomic<bool> deviceOpen = false;
};

Mixer& M() {
    static Mixer m;
    return m;
}

// The caller must hold the lock and drop the pointer before releasing it, since Allocate may move
// the vector's storage. A negative, too large or freed handle gives null.
Voice* Get(int v) {
    auto& vs = M().voices;
    return v >= 0 && v < static_cast<int>(vs.size()) && vs[static_cast<size_t>(v)].used ? &vs[static_cast<size_t>(v)] : nullptr;
}

// Adds every playing voice into out (mono). Linear interpolation resamples for pitch and rate.
void MixVoices(Mixer& m, float* out, size_t frames) {
    std::fill(out, out + frames, 0.0f);
    for (Voice& v : m.voices) {
        if (!v.used || !v.playing) continue;
        if (!v.s.samples || v.s.samples->empty()) {
            v.playing = false;
            continue;
        }
        const std::vector<float>& d = *v.s.samples;
        const double n = static_cast<double>(d.size());
        // Source samples per output frame: a 22050 Hz clip at pitch 2 gives 2 * 22050 / 44100 = 1.
        const double step = static_cast<double>(v.s.pitch) * v.s.rate / Audio::OutputRate;
        // At pitch 0 the voice is silent but keeps its position and playing state.
        if (step <= 0) continue;
        for (size_t f = 0; f < frames; ++f) {
            const auto i = static_cast<size_t>(v.pos);
            const float frac = static_cast<float>(v.pos - static_cast<double>(i));
            const float a = d[i];
            // After the last sample a loop blends towards its first one, and a one-shot towards
            // zero.
            const float b = i + 1 < d.size() ? d[i + 1] : (v.s.loop ? d[0] : 0.0f);
            out[f] += (a + (b - a) * frac) * v.s.volume;
            v.pos += step;
            if (v.pos >= n) {
                if (!v.s.loop) {
                    v.playing = false;
                    v.pos = 0;
                    break;
                }
                // A step may be longer than the clip: with n = 3, position 7 wraps to 1.
                v.pos = std::fmod(v.pos, n);
            }
        }
    }
    for (size_t f = 0; f < frames; ++f) out[f] = std::clamp(out[f] * m.listener, -1.0f, 1.0f);
}


}  // namespace

namespace AudioVoices {

int Allocate() {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    // Freed slots are reused and the vector never shrinks, so handles in use keep their index.
    for (size_t i = 0; i < m.voices.size(); ++i) {
        if (!m.voices[i].used) {
            m.voices[i] = Voice{};
            m.voices[i].used = true;
            return static_cast<int>(i);
        }
    }
    m.voices.emplace_back();
    m.voices.back().used = true;
    return static_cast<int>(m.voices.size() - 1);
}

void Free(int v) {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    if (Voice* x = Get(v)) *x = Voice{};
}

void Configure(int v, const Settings& s) {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    if (Voice* x = Get(v)) {
        // An old position could lie past the end of a new buffer, so changing buffers rewinds and
        // stops the voice.
        if (x->s.samples != s.samples) {
            x->pos = 0;
            x->playing = false;
        }
        x->s = s;
    }
}

void Start(int v) {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    if (Voice* x = Get(v)) {
        x->pos = 0;
        x->playing = x->s.samples && !x->s.samples->empty();
    }
}

void Stop(int v) {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    if (Voice* x = Get(v)) {
        x->playing = false;
        x->pos = 0;
    }
}

bool IsPlaying(int v) {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    const Voice* x = Get(v);
    return x && x->playing;
}

double Position(int v) {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    const Voice* x = Get(v);
    return x ? x->pos : 0.0;
}

void AdvanceWithoutDevice(double seconds) {
    Mixer& m = M();
    if (m.deviceOpen || !(seconds > 0)) return;
    static double carry = 0;
    // Fractions of a frame wait for the next call: 0.0001 s is 4.41 frames, so 4 are mixed and
    // 0.41 is kept.
    carry += seconds * Audio::OutputRate;
    // Mixes at most one second per call. After 1.5 s, 22050 frames remain for the next call; after
    // 2.5 s, 66150 remain and are dropped below.
    const auto frames = static_cast<size_t>(std::min(carry, 44100.0));
    carry -= static_cast<double>(frames);
    if (carry > 44100.0) carry = 0;
    std::lock_guard<std::mutex> g(m.lock);
    if (m.mono.size() < frames) m.mono.resize(frames);
    MixVoices(m, m.mono.data(), frames);
}

}  // namespace AudioVoices

namespace Audio {

void SetDeviceOpen(bool open) { M().deviceOpen = open; }
bool DeviceOpen() { return M().deviceOpen; }

float ListenerVolume() { return M().listener; }

void SetListenerVolume(float v) {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    m.listener = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void Mix(std::span<float> stereo) {
    Mixer& m = M();
    const size_t frames = stereo.size() / 2;
    std::lock_guard<std::mutex> g(m.lock);
    if (m.mono.size() < frames) m.mono.resize(frames);
    MixVoices(m, m.mono.data(), frames);
    for (size_t f = 0; f < frames; ++f) stereo[2 * f] = stereo[2 * f + 1] = m.mono[f];
}

void MixMono(std::span<float> out) {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    MixVoices(m, out.data(), out.size());
}

int PlayingVoices() {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    return static_cast<int>(std::count_if(m.voices.begin(), m.voices.end(), [](const Voice& v) { return v.used && v.playing; }));
}

void ResetForTests() {
    Mixer& m = M();
    std::lock_guard<std::mutex> g(m.lock);
    // Slots stay allocated, so sources still holding handles keep working.
    for (Voice& v : m.voices) v.playing = false, v.pos = 0;
    m.listener = 1;
}

}  // namespace Audio
}  // namespace lumo
