/*
 * Checks the audio mixer by comparing single mixed samples with values worked out by hand, then
 * checks the SDL output device. The mixer tests never open a device: a source is given a clip and
 * played, and the test itself pulls frames through Audio::MixMono, so the result is exact. The
 * device tests open SdlAudio with a driver picked through the environment and look at what came
 * out, either as a file or as log lines. Mixer, scene and assets are global state, so each test of
 * the mixer resets them before and after.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/host/sdl/SdlAudio.h"
#include "shared/Log.h"

namespace lumo {
namespace {

// Sample i holds i / n, so a mixed value shows which clip position it was read from: in Ramp(100)
// a value of 0.40 means sample 40.
std::vector<float> Ramp(int n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(n);
    return v;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::DestroyAll();
        Audio::ResetForTests();
        source = Node::Create("Speaker")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
        Audio::ResetForTests();
    }
    // Pulling frames is what moves the voices forward, so a second call goes on where the first
    // one stopped.
    std::vector<float> Mix(int frames) {
        std::vector<float> out(static_cast<size_t>(frames));
        Audio::MixMono(out);
        return out;
    }
    AudioSource* source = nullptr;
};

TEST_F(MixerTest, PlaysTheClipOnceScaledByVolumeAndListener) {
    source->SetClip(AudioClip::Create("ramp", Ramp(100)));
    source->SetVolume(0.5f);
    Audio::SetListenerVolume(0.5f);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    const auto out = Mix(150);
    // The source volume 0.5 and the listener volume 0.5 multiply to 0.25.
    EXPECT_FLOAT_EQ(out[40], 0.40f * 0.25f);
    EXPECT_FLOAT_EQ(out[99], 0.99f * 0.25f);
    // Samples 0 to 99 fill frames 0 to 99, so frame 100 is the first one past the end and must be
    // silent.
    EXPECT_EQ(out[100], 0.0f) << "a clip that is not looping ends";
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(MixerTest, PitchResamplesByLinearInterpolation) {
    struct Case {
        float pitch;
        int frame;
        float want;
        bool playingAfter60;
    } cases[] = {
        {2.0f, 10, 0.20f, false},   // twice as fast: ends after 50 frames
        {0.5f, 11, 0.055f, true},   // half speed: frame 11 lies halfway between samples 5 and 6
        {1.0f, 33, 0.33f, true},
    };
    for (const Case& c : cases) {
        // The half-speed case is still playing after its 60 frames, so each case starts from a
        // reset mixer.
        Audio::ResetForTests();
        source->SetClip(AudioClip::Create("ramp", Ramp(100)));
        source->SetPitch(c.pitch);
        source->Play();
        const auto out = Mix(60);
        EXPECT_NEAR(out[static_cast<size_t>(c.frame)], c.want, 1e-6) << "pitch " << c.pitch;
        EXPECT_EQ(source->IsPlaying(), c.playingAfter60) << "pitch " << c.pitch;
    }
}

TEST_F(MixerTest, ClipRateIsResampledToTheOutputRate) {
    // The last argument is the clip's own sample rate. At half the output rate each frame advances
    // half a sample, so frame 3 reads position 1.5.
    source->SetClip(AudioClip::Create("low", Ramp(100), 22050));
    source->Play();
    const auto out = Mix(10);
    EXPECT_NEAR(out[3], 0.015f, 1e-6);  // halfway between samples 1 and 2
}

TEST_F(MixerTest, LoopWrapsAndKeepsPlaying) {
    source->SetClip(AudioClip::Create("ramp", Ramp(10)));
    source->SetLoop(true);
    source->Play();
    // 25 frames cover two full passes of the 10 samples and half of a third, so frames 3, 13 and
    // 23 all read sample 3.
    const auto out = Mix(25);
    EXPECT_FLOAT_EQ(out[3], 0.3f);
    EXPECT_FLOAT_EQ(out[13], 0.3f);
    EXPECT_FLOAT_EQ(out[23], 0.3f);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(Mix(4)[0], 0.0f);
}

TEST_F(MixerTest, VoicesAddAndTheSumIsClipped) {
    std::vector<AudioSource*> many{source};
    for (int i = 0; i < 3; ++i) many.push_back(Node::Create("More")->AddComponent<AudioSource>());
    AudioClip* loud = AudioClip::Create("loud", std::vector<float>(50, 0.4f));
    for (AudioSource* s : many) {
        s->SetClip(loud);
        s->Play();
    }
    EXPECT_EQ(Audio::PlayingVoices(), 4);
    // Four voices of 0.4 add up to 1.6, which is clipped to 1.0. With two stopped, the sum of 0.8
    // passes unchanged.
    EXPECT_FLOAT_EQ(Mix(1)[0], 1.0f);
    many[1]->Stop();
    many[2]->Stop();
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.8f);
}

TEST_F(MixerTest, InactiveOrDestroyedSourcesAndClipsAreSafe) {
    AudioClip* c = AudioClip::Create("c", std::vector<float>(1000, 0.5f));
    source->SetClip(c);
    source->Play();
    Asset::Destroy(c);  // the mixer keeps its own reference to the samples
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.5f);
    source->GetNode()->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_FALSE(source->IsPlaying()) << "an inactive source stays silent";
    // Unusable settings are replaced, not stored: a NaN pitch reads back as 1 and a negative
    // volume as 0.
    source->SetPitch(NAN);
    source->SetVolume(-3);
    EXPECT_EQ(source->Pitch(), 1.0f);
    EXPECT_EQ(source->Volume(), 0.0f);
    Scene::Destroy(source->GetNode());
    // Scene::Destroy leaves the node pending; the flush carries it out, which must also silence
    // the voice.
    Scene::FlushDestroyed();
    EXPECT_EQ(Mix(1)[0], 0.0f);
}

// The real device path: SDL's disk driver writes what the callback mixed to a file.
TEST(AudioDeviceTest, DiskDriverCapturesTheMix) {
    const auto path = std::filesystem::temp_directory_path() / ("lumo_disk_" + std::to_string(::getpid()) + ".raw");
    // SDL reads these variables when the audio driver starts, so they must be set before Open.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    Scene::DestroyAll();
    Audio::ResetForTests();
    if (!SdlAudio::Open()) GTEST_SKIP() << "SDL has no disk audio driver here";
    std::vector<float> tone(4410);
    // A square wave has the same magnitude in every sample. At volume 0.5 each clip sample becomes
    // 0.25 or -0.25, which the count below can tell from the silence around the clip.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i % 100 < 50) ? 0.5f : -0.5f;
    auto* src = Node::Create("Speaker")->AddComponent<AudioSource>();
    src->SetClip(AudioClip::Create("tone", tone));
    src->SetVolume(0.5f);
    src->Play();
    // Wait (bounded) for the callback to have consumed the clip.
    for (int i = 0; i < 500 && src->IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The device is closed before the file is read, so that nothing is still being written to it.
    SdlAudio::Close();
    EXPECT_FALSE(src->IsPlaying());
    std::ifstream in(path, std::ios::binary);
    std::vector<float> data;
    float f = 0;
    while (in.read(reinterpret_cast<char*>(&f), sizeof f)) data.push_back(f);
    std::filesystem::remove(path);
    int loud = 0;
    // Frames are interleaved left and right floats, so the loop steps by two; the i + 1 bound also
    // covers an empty or odd-length capture.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        EXPECT_EQ(data[i], data[i + 1]) << "both channels carry the mono mix";
        if (std::abs(std::abs(data[i]) - 0.25f) < 1e-6f) ++loud;
    }
    EXPECT_EQ(loud, 4410) << "every sample of the clip reached the device at volume 0.5";
    Scene::DestroyAll();
    Asset::DestroyAllForTests();
    unsetenv("SDL_AUDIODRIVER");
}

// Without a sound card the sound library's own complaints stay off stderr; our one line says why.
TEST(AudioDeviceTest, NoSoundCardIsOneLineOfOurs) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    std::vector<std::string> logs;
    Log::SetCapture([&](LogLevel, const std::string& l) { logs.push_back(l); });
    testing::internal::CaptureStderr();
    const bool opened = SdlAudio::Open();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    // The capture lambda refers to the local logs vector, so it is removed before any path that
    // leaves the test, the skip below included.
    Log::SetCapture(nullptr);
    SdlAudio::Close();
    unsetenv("SDL_AUDIODRIVER");
    if (opened) GTEST_SKIP() << "this machine has a sound card";
    EXPECT_EQ(stderrText, "");
    ASSERT_EQ(logs.size(), 1u);
    // rfind with start position 0 can only match at the beginning, so this is a prefix check.
    EXPECT_EQ(logs[0].rfind("[Audio] ", 0), 0u) << logs[0];
    EXPECT_NE(logs[0].find("running silent"), std::string::npos) << logs[0];
    EXPECT_FALSE(Audio::DeviceOpen());
}

}  // namespace
}  // namespace lumo
