/*
 * Computes the game's sounds sample by sample as plain float buffers, without touching the audio
 * engine. BuildClips reseeds the shared generator and runs Tone, Boom, Seq and Music in a fixed
 * order. Each of them advances a Phase by the current frequency once per sample, shapes the wave
 * with an envelope and scales it by a volume; Music mixes four such voices in a single loop.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "shared/MathUtil.h"
#include "shared/Random.h"
#include "view/Sfx.h"
#include "view/SfxState.h"

namespace lumo::Sfx {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float FRate = 44100.0f;

float Sq(float v) { return v * v; }
float Frac(float v) { return v - std::floor(v); }
float Draw(Random& r) { return static_cast<float>(r.NextDouble()); }

// A running phase in cycles. A float phase loses its fraction as the cycle count grows (a
// 784 Hz note is 1.2 % flat after 17 s), so it runs in double; the samples stay floats.
struct Phase {
    double cycles = 0;
    void Advance(float hz) { cycles += static_cast<double>(hz) / static_cast<double>(FRate); }
    float Fraction() const {
        const auto f = static_cast<float>(cycles - std::floor(cycles));
        return f < 1.0f ? f : 0.0f;  // a fraction just below 1 may round up to 1 as a float
    }
};

}  // namespace

// Any shape other than Square and Saw falls through to the sine. At phase 0.25 the saw gives -0.5,
// the square 1 and the sine 1.
float Wave(int shape, float phase) {
    const float f = Frac(phase);
    if (shape == Saw) return 2.0f * f - 1.0f;
    if (shape == Square) return f < 0.5f ? 1.0f : -1.0f;
    return std::sin(2.0f * Pi * f);
}

// Glides linearly from f0 to f1. A duration of zero or less gives an empty clip, and the loop that
// divides by n does not run.
std::vector<float> Tone(float dur, float f0, float f1, float vol, float noise, int shape) {
    const int n = std::max(0, static_cast<int>(dur * FRate));
    std::vector<float> out(static_cast<size_t>(n));
    Random& rng = Detail::Rng();
    Phase phase;
    for (int i = 0; i < n; i++) {
        const float d = static_cast<float>(i) / static_cast<float>(n);
        phase.Advance(Lerp(f0, f1, d));
        const float w = Wave(shape, phase.Fraction());
        // Drawn even when noise is 0, so the generator advances once per sample and a new noise
        // amount leaves the later clips unchanged.
        const float r = Draw(rng);
        // Rises over the first 80 samples, about 1.8 ms, so the clip starts from 0 without a
        // click, then falls along a square curve to nearly 0.
        const float env = Sq(1.0f - d) * std::min(static_cast<float>(i) / 80.0f, 1.0f);
        out[static_cast<size_t>(i)] = env * ((1.0f - noise) * w + noise * (2.0f * r - 1.0f)) * vol;
    }
    return out;
}

std::vector<float> Boom(float dur, float vol) {
    const int n = std::max(0, static_cast<int>(dur * FRate));
    std::vector<float> out(static_cast<size_t>(n));
    Random& rng = Detail::Rng();
    Phase phase;
    float rumble = 0;
    for (int i = 0; i < n; i++) {
        const float d = static_cast<float>(i) / static_cast<float>(n);
        phase.Advance(120.0f - 88.0f * std::min(d, 1.0f));
        const float r = Draw(rng);
        // A one-pole low-pass on white noise whose coefficient falls from 0.35 towards 0.02, so
        // the rumble grows darker: at d = 0.25 it is 0.185.
        rumble += (0.35f - 0.33f * std::min(std::sqrt(d), 1.0f)) * ((2.0f * r - 1.0f) - rumble);
        const float env = std::min(static_cast<float>(i) / 40.0f, 1.0f) * std::pow(1.0f - d, 2.2f);
        out[static_cast<size_t>(i)] =
            Clamp(env * (0.9f * std::sin(6.2832f * phase.Fraction()) + 2.2f * rumble) * vol, -1.0f, 1.0f);
    }
    return out;
}

std::vector<float> Seq(std::span<const float> notes, float each, float vol, int shape) {
    const int e = std::max(0, static_cast<int>(each * FRate));
    const int ring = e + 11025;
    // Each note rings 11025 samples, 0.25 s, past its slot, hence the += below. With two notes of
    // 0.05 s, e is 2205 and the buffer holds 15435; the second note starts at 2205 and its 13230
    // samples end exactly at the buffer's end.
    std::vector<float> out(static_cast<size_t>(e) * notes.size() + 11025, 0.0f);
    const float g = shape == Sine ? 1.0f : 0.55f;
    for (size_t k = 0; k < notes.size(); k++) {
        Phase phase;
        const size_t start = k * static_cast<size_t>(e);
        for (int j = 0; j < ring; j++) {
            phase.Advance(notes[k]);
            const float fj = static_cast<float>(j);
            out[start + static_cast<size_t>(j)] += g * std::min(fj / 60.0f, 1.0f) *
                                                   Sq(1.0f - fj / static_cast<float>(ring)) * Wave(shape, phase.Fraction()) * vol;
        }
    }
    return out;
}

std::vector<float> Music(int voices) {
    constexpr std::array<float, 8> roots{55, 55, 43.65f, 43.65f, 36.71f, 36.71f, 41.2f, 49};
    constexpr std::array<std::array<float, 4>, 8> chords{{
        {220, 261.6f, 329.6f, 440},
        {220, 261.6f, 329.6f, 523.3f},
        {174.6f, 220, 261.6f, 349.2f},
        {174.6f, 220, 261.6f, 440},
        {146.8f, 220, 293.7f, 349.2f},
        {146.8f, 220, 293.7f, 440},
        {164.8f, 207.7f, 246.9f, 329.6f},
        {196, 246.9f, 293.7f, 392},
    }};
    // At 112 beats a minute a bar is 94500 samples, so eight bars fill MusicLength exactly and the
    // loop closes on a bar line.
    const float beat = 15.0f / 28.0f;
    const float eighth = 15.0f / 56.0f;
    const float sixteenth = 15.0f / 112.0f;
    const float bar = 15.0f / 7.0f;

    std::vector<float> out(MusicLength);
    Random rng(11);
    Phase kickPhase, bassPhase, arpPhase;
    float lp = 0;
    for (int i = 0; i < MusicLength; i++) {
        const float t = static_cast<float>(i) / FRate;
        const int b = std::min(static_cast<int>(t / bar), 7);
        const float qf = std::fmod(t, beat) / beat;
        const float ef = std::fmod(t, eighth) / eighth;
        const int e = static_cast<int>(t / eighth);
        const float sf = std::fmod(t, sixteenth) / sixteenth;
        const int s = static_cast<int>(t / sixteenth);

        // The window is a little over one sample wide, because rounding in t can keep qf from
        // being exactly 0 on a beat. Restarting the phase gives each kick the same attack.
        if (qf < 2.0f / FRate) kickPhase = Phase{};
        kickPhase.Advance(150.0f - 108.0f * Clamp01(5.0f * qf));
        const float kick = Sq(std::max(0.0f, 1.0f - 2.4f * qf)) * std::sin(6.2832f * kickPhase.Fraction()) * 0.8f;

        const float m = e % 8 == 7 ? 2.0f : 1.0f;
        bassPhase.Advance(m * roots[static_cast<size_t>(b)]);
        const float saw = 2.0f * bassPhase.Fraction() - 1.0f;
        // The envelope is applied before the low-pass, which softens its jump at each new eighth.
        lp += (std::pow(1.0f - ef, 0.7f) * saw - lp) * 0.09f;
        const float bass = 0.75f * lp;

        // One draw per sample keeps the hat's noise independent of where the hits fall.
        const float r = Draw(rng);
        const float hat = e % 2 == 1 ? std::pow(1.0f - ef, 6.0f) * (2.0f * r - 1.0f) * 0.09f : 0.0f;

        float note = chords[static_cast<size_t>(b)][static_cast<size_t>(s % 4)];
        // In the first bar the arpeggio runs 220, 261.6, 329.6, 440 and then the same four
        // doubled, and repeats that once.
        if (s % 8 >= 4) note *= 2.0f;
        arpPhase.Advance(note);
        const float env = std::pow(1.0f - sf, 1.5f);
        const float arp = (arpPhase.Fraction() < 0.5f ? env : -env) * 0.07f;

        // Ducks bass and arpeggio to 0.45 on each beat to leave room for the kick, and returns
        // them to full after a third of it.
        const float g = 0.45f + 0.55f * std::min(3.0f * qf, 1.0f);
        // Voices are computed even when masked out, so one heard alone matches its part in the mix
        // before the limit below.
        const float y = (voices & MusicKick ? kick : 0.0f) + (voices & MusicBass ? g * bass : 0.0f) +
                        (voices & MusicHat ? hat : 0.0f) + (voices & MusicArp ? g * arp : 0.0f);
        out[static_cast<size_t>(i)] = y < -1.0f ? -0.8f : std::min(y, 1.0f) * 0.8f;
    }
    return out;
}

std::vector<std::pair<std::string, std::vector<float>>> BuildClips() {
    Detail::Rng() = Random(5);
    std::vector<std::pair<std::string, std::vector<float>>> c;
    c.reserve(22);
    auto seq = [](std::initializer_list<float> notes, float each, float vol, int shape) {
        return Seq(std::span<const float>(notes.begin(), notes.size()), each, vol, shape);
    };
    // Tone and Boom draw one number per sample from the shared generator, so adding, removing,
    // moving or resizing one changes the noise in those after it. Seq draws none.
    c.emplace_back("click", Tone(0.05f, 900, 600, 0.4f, 0, Square));
    c.emplace_back("shoot", Tone(0.07f, 1300, 500, 0.22f, 0.15f, Saw));
    c.emplace_back("hit", Tone(0.04f, 500, 300, 0.2f, 0.6f, Sine));
    c.emplace_back("break", Tone(0.09f, 700, 180, 0.3f, 0.75f, Sine));
    c.emplace_back("boom", Boom(0.55f, 0.9f));
    c.emplace_back("bigboom", Boom(1.3f, 1));
    c.emplace_back("zap", Tone(0.22f, 2400, 300, 0.4f, 0.55f, Saw));
    c.emplace_back("laser", Tone(0.6f, 420, 880, 0.32f, 0.12f, Saw));
    c.emplace_back("missile", Tone(0.3f, 240, 900, 0.3f, 0.6f, Sine));
    c.emplace_back("power", seq({440, 660, 880, 1320, 1760}, 0.055f, 0.4f, Saw));
    c.emplace_back("hurt", Tone(0.3f, 220, 60, 0.7f, 0.4f, Saw));
    c.emplace_back("lose", seq({440, 370, 311, 220, 147}, 0.2f, 0.45f, Saw));
    c.emplace_back("win", seq({523, 659, 784, 1047, 784, 1047, 1319, 1568}, 0.095f, 0.45f, Square));
    c.emplace_back("overdrive", Tone(0.9f, 110, 1760, 0.5f, 0.2f, Saw));
    c.emplace_back("emp", Tone(0.8f, 1800, 40, 0.6f, 0.35f, Saw));
    c.emplace_back("freeze", seq({2093, 2637, 3136, 3951}, 0.05f, 0.3f, Sine));
    c.emplace_back("coin", seq({1319, 1976}, 0.05f, 0.3f, Sine));
    c.emplace_back("deny", Tone(0.15f, 180, 140, 0.5f, 0.1f, Square));
    c.emplace_back("alarm", seq({880, 660, 880, 660}, 0.16f, 0.4f, Square));
    c.emplace_back("star", Tone(0.3f, 1568, 1568, 0.4f, 0, Sine));
    c.emplace_back("combo", seq({784, 1175, 1568}, 0.05f, 0.35f, Square));
    c.emplace_back("music", Music());
    return c;
}

}  // namespace lumo::Sfx

namespace lumo::Sfx::Detail {

// All callers share this one generator, so assigning through the reference reseeds it for
// everyone.
Random& Rng() {
    static Random rng(5);
    return rng;
}

}  // namespace lumo::Sfx::Detail
