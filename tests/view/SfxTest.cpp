/*
 * Checks the sound effects and music from raw samples up to playing voices. The SfxSynth tests
 * call the generators directly and inspect the sample lists they return. The playback tests go
 * through the shared static state of Sfx: Init adds the sources to a node, the synthesised clips
 * are installed once ready, and Play, MusicPitch and SetSettings then act on those sources.
 * Because that state outlives a single test, tests that depend on it begin with Stop, and a new
 * Init takes effect only after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "view/Sfx.h"

namespace lumo {
namespace {

// The phase is counted in cycles. The saw rises from -1 to 1, so 0.25 gives 2 * 0.25 - 1 = -0.5,
// and 3.75 counts as 0.75 and gives 0.5. The square changes sign exactly at 0.5, which belongs to
// the negative half.
TEST(SfxSynth, WaveShapes) {
    EXPECT_FLOAT_EQ(Sfx::Wave(Sfx::Saw, 0.25f), -0.5f);
    EXPECT_FLOAT_EQ(Sfx::Wave(Sfx::Saw, 3.75f), 0.5f) << "only the fractional part counts";
    EXPECT_EQ(Sfx::Wave(Sfx::Square, 0.49f), 1);
    EXPECT_EQ(Sfx::Wave(Sfx::Square, 0.5f), -1);
    EXPECT_NEAR(Sfx::Wave(Sfx::Sine, 0.25f), 1, 1e-6);
    EXPECT_NEAR(Sfx::Wave(7, 0.75f), -1, 1e-6) << "unknown shapes are sines";
}

TEST(SfxSynth, LengthsOfToneSeqAndMusic) {
    Sfx::Stop();
    // A length is seconds times 44100, cut to a whole number: 0.05 s gives 2205 samples. Zero
    // seconds gives an empty list.
    EXPECT_EQ(Sfx::Tone(0.05f, 900, 600, 0.4f, 0, Sfx::Square).size(), 2205u);
    EXPECT_EQ(Sfx::Boom(0.55f, 0.9f).size(), static_cast<size_t>(0.55f * 44100));
    EXPECT_TRUE(Sfx::Tone(0, 100, 100, 1, 0, Sfx::Sine).empty());
    struct Case { std::vector<float> notes; float each; };
    // A sequence is its notes end to end plus a tail of 11025 samples, a quarter of a second. The
    // note length is truncated before it is multiplied: 0.055 s is 2425 samples, so five notes
    // take 12125 + 11025 = 23150. With no notes just the tail is left.
    const Case cases[] = {{{1319, 1976}, 0.05f}, {{440, 660, 880, 1320, 1760}, 0.055f}, {{880}, 0.16f}, {{}, 0.1f}};
    for (const Case& c : cases) {
        const size_t e = static_cast<size_t>(c.each * 44100);
        EXPECT_EQ(Sfx::Seq(c.notes, c.each, 0.3f, Sfx::Sine).size(), e * c.notes.size() + 11025) << c.notes.size();
    }
    // The loop is 128 sixteenths of 15/112 s, or 128 * 5906.25 = 756000 samples. The single steps
    // are not whole numbers of samples, but the loop is.
    EXPECT_EQ(Sfx::Music().size(), 756000u);
}

TEST(SfxSynth, ClipTableInOrderAndIdenticalEveryTime) {
    // Building twice in one process shows that the noise generator starts from the same state for
    // each build; a generator that simply ran on would give the second set different noise.
    const auto a = Sfx::BuildClips();
    const auto b = Sfx::BuildClips();
    const char* names[] = {"click", "shoot", "hit",   "break",    "boom", "bigboom", "zap",   "laser",
                           "missile", "power", "hurt", "lose",    "win",  "overdrive", "emp", "freeze",
                           "coin",  "deny",  "alarm", "star",     "combo", "music"};
    ASSERT_EQ(a.size(), std::size(names));
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].first, names[i]);
        EXPECT_FALSE(a[i].second.empty()) << names[i];
        EXPECT_EQ(a[i].second, b[i].second) << names[i] << " differs between builds";
        for (float s : a[i].second) {
            // Fatal checks stop at the first bad sample instead of reporting thousands. The finite
            // check comes first because a NaN would give a misleading failure in the range check.
            ASSERT_TRUE(std::isfinite(s)) << names[i];
            ASSERT_LE(std::abs(s), 1.0f) << names[i];
        }
    }
    // The noise comes from one shared generator: the two noisy booms differ from each other.
    EXPECT_NE(std::vector<float>(a[4].second.begin(), a[4].second.begin() + 1000),
              std::vector<float>(a[5].second.begin(), a[5].second.begin() + 1000));
}

TEST(SfxSynth, SteadyToneKeepsItsPitch) {
    Sfx::Stop();
    const auto star = Sfx::Tone(0.3f, 1568, 1568, 0.4f, 0, Sfx::Sine);
    // Upward zero crossings of a steady 1568 Hz sine are 44100 / 1568 = 28.1 samples apart.
    std::vector<int> ups;
    for (size_t i = 1; i < star.size(); i++)
        if (star[i - 1] < 0 && star[i] >= 0) ups.push_back(static_cast<int>(i));
    // The tone has about 0.3 * 1568 = 470 cycles, so 300 leaves a wide margin. It also keeps the
    // indices counted back from the end below from wrapping.
    ASSERT_GT(ups.size(), 300u);
    // Crossings fall on whole samples, so a single period reads as 28 or 29. Averaging ten brings
    // that error down to about 0.1 sample, inside the tolerance of 0.2. Comparing the start with
    // the end shows a pitch that drifts.
    const float first = static_cast<float>(ups[10] - ups[0]) / 10;
    const float last = static_cast<float>(ups[ups.size() - 1] - ups[ups.size() - 11]) / 10;
    EXPECT_NEAR(first, 28.125f, 0.2f);
    EXPECT_NEAR(last, 28.125f, 0.2f);
}

TEST(SfxSynth, GlideFallsFromStartToEndFrequency) {
    Sfx::Stop();
    const auto deny = Sfx::Tone(1.0f, 400, 100, 0.5f, 0, Sfx::Square);
    // Counts sign changes between two sample positions, two per cycle of the square. A tenth of a
    // second at 400 Hz has about 80 and at 100 Hz about 20. The glide moves a little within each
    // window, so the test asks for a factor of just two.
    auto edges = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; i++) n += (deny[i - 1] > 0) != (deny[i] > 0);
        return n;
    };
    EXPECT_GT(edges(0, 4410), edges(39690, 44100) * 2);
}

TEST(SfxSynth, MusicLoopsAndStaysInRange) {
    const auto m = Sfx::Music();
    float peak = 0;
    for (float s : m) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, 0.8f);
    // The lower limit rejects a nearly silent mix, which would pass the upper one.
    EXPECT_GT(peak, 0.3f);
    EXPECT_EQ(m, Sfx::Music()) << "the music's own generator is reseeded every build";
}

// The sound sources Sfx added to host, in order: the effect voices, then the music.
std::vector<AudioSource*> SourcesOf(Node* host) {
    std::vector<AudioSource*> out;
    for (const auto& c : host->Components())
        if (auto* s = dynamic_cast<AudioSource*>(c.get())) out.push_back(s);
    return out;
}

// Relies on Init adding the music source after the voices. Returns null for a node that has no
// sources, so callers assert before using it.
AudioSource* MusicOf(Node* host) {
    const std::vector<AudioSource*> s = SourcesOf(host);
    return s.empty() ? nullptr : s.back();
}

// Gives each test a ready sound system on its own node, with the time and the audio state reset.
// Setup waits for the synthesis, so a test can play an effect at once without running frames.
class SfxPlay : public ::testing::Test {
protected:
    void SetUp() override {
        Sfx::Stop();
        Time::ResetForTests();
        Audio::ResetForTests();
        host = Node::Create("Sfx");
        Sfx::Init(host);
        Sfx::WaitUntilReady();
    }
    // Sfx lets go of the sources before the scene destroys the node they sit on. The clips are
    // assets and go after that.
    void TearDown() override {
        Sfx::Stop();
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
        Audio::ResetForTests();
        Time::ResetForTests();
    }
    std::vector<AudioSource*> Sources() const { return SourcesOf(host); }
    int PlayingEffects() const {
        auto s = Sources();
        int n = 0;
        // The count stops before the last source, so running music is not taken for an effect.
        for (int i = 0; i < Sfx::VoiceCount; i++) n += s[static_cast<size_t>(i)]->IsPlaying();
        return n;
    }
    Node* host = nullptr;
};

TEST_F(SfxPlay, InitMakesTwelveVoicesAndLoopingMusicOnce) {
    auto s = Sources();
    ASSERT_EQ(s.size(), 13u);
    AudioSource* music = s.back();
    EXPECT_TRUE(music->Loop());
    EXPECT_FLOAT_EQ(music->Volume(), 0.3f);
    EXPECT_TRUE(music->IsPlaying()) << "music starts on";
    EXPECT_EQ(music->Clip(), Sfx::Clip("music"));
    for (int i = 0; i < Sfx::VoiceCount; i++) EXPECT_FALSE(s[static_cast<size_t>(i)]->IsPlaying());
    AudioClip* click = Sfx::Clip("click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->Frequency(), 44100);
    EXPECT_EQ(click->SampleCount(), 2205);
    // The clip pointer must stay the same as well: sources already hold it, and a rebuilt table
    // would leave them with another clip.
    Sfx::Init(host);
    EXPECT_EQ(Sources().size(), 13u) << "a second Init changes nothing";
    EXPECT_EQ(Sfx::Clip("click"), click);
}

// The synthesis runs beside the frames: until it is done nothing plays, then the frame loop
// installs exactly the clips BuildClips makes and the music starts by itself.
TEST(SfxStartup, FramesInstallTheSynthesisedClipsAndStartTheMusic) {
    // The fixture is not used here because its setup waits for the clips, and this test watches
    // the time before they exist.
    Sfx::Stop();
    Time::ResetForTests();
    Audio::ResetForTests();
    Node* host = Node::Create("Sfx");
    Sfx::Init(host);
    AudioSource* music = MusicOf(host);
    ASSERT_NE(music, nullptr);
    // The synthesis may be done already, depending on the machine, so the early state is checked
    // only when it can still be seen.
    if (!Sfx::IsReady()) {
        EXPECT_EQ(Sfx::Clip("music"), nullptr);
        EXPECT_FALSE(music->IsPlaying()) << "no music before its clip exists";
        // Nothing is asserted on this call; it shows that playing before the clips exist does no
        // harm.
        Sfx::Play("click");
    }
    // Clips are installed from the frame update, so the loop has to run frames and not just sleep.
    // 2000 frames of at least 5 ms bound the wait.
    for (int frame = 0; frame < 2000 && !Sfx::IsReady(); frame++) {
        Scene::Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(Sfx::IsReady()) << "the synthesis finished within ten seconds of frames";
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->Clip(), Sfx::Clip("music"));
    const auto expected = Sfx::BuildClips();
    for (const auto& [name, samples] : expected) {
        AudioClip* clip = Sfx::Clip(name);
        ASSERT_NE(clip, nullptr) << name;
        // With both ends given, the comparison also fails for a clip that is shorter or longer
        // than its samples.
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), clip->Samples().begin(), clip->Samples().end())) << name;
    }
    Sfx::Stop();
    Scene::DestroyAll();
    Asset::DestroyAllForTests();
    Audio::ResetForTests();
    Time::ResetForTests();
}

TEST_F(SfxPlay, MinimumGapDropsRepeatsOfTheSameName) {
    Sfx::Play("hit", 1, 1, 0.05f);
    Time::Advance(0.03f);
    // This call comes 0.03 s after the first and is dropped. It must not restart the gap: the call
    // at 0.06 s is only 0.03 s after this one, yet it plays because it is measured from the last
    // "hit" that sounded.
    Sfx::Play("hit", 1, 1, 0.05f);
    EXPECT_EQ(PlayingEffects(), 1);
    Sfx::Play("shoot", 1, 1, 0.05f);
    EXPECT_EQ(PlayingEffects(), 2) << "the gap is per name";
    Time::Advance(0.03f);
    Sfx::Play("hit", 1, 1, 0.05f);
    EXPECT_EQ(PlayingEffects(), 3) << "0.06 s after the first";
    Sfx::Play("hit", 1, 1, 0);
    Sfx::Play("hit", 1, 1, 0);
    EXPECT_EQ(PlayingEffects(), 5) << "no gap, every call plays";
}

TEST_F(SfxPlay, UnknownNameRecordsItsTimeButPlaysNothing) {
    Sfx::Play("nothing-here", 1, 1, 0.5f);
    EXPECT_EQ(PlayingEffects(), 0);
    Sfx::Play("click");
    auto s = Sources();
    // Voices are taken in turn, so finding the click on voice 0 proves that the failed call did
    // not move the turn on.
    EXPECT_TRUE(s[0]->IsPlaying()) << "a missing clip does not use up a voice";
}

TEST_F(SfxPlay, ThirteenthEffectReusesTheFirstVoice) {
    const char* names[] = {"click", "shoot", "hit", "break", "boom", "bigboom", "zap",
                           "laser", "missile", "power", "hurt", "lose", "win"};
    // Names 0 to 11 fill the twelve voices and the thirteenth wraps round to 12 % 12 = 0,
    // replacing "click" although it is still playing. A gap of 0 keeps the minimum gap out of the
    // test.
    for (const char* n : names) Sfx::Play(n, 1.5f, 0.5f, 0);
    auto s = Sources();
    EXPECT_EQ(s[0]->Clip(), Sfx::Clip("win"));
    EXPECT_EQ(s[1]->Clip(), Sfx::Clip("shoot"));
    EXPECT_EQ(s[11]->Clip(), Sfx::Clip("lose"));
    EXPECT_FLOAT_EQ(s[0]->Pitch(), 1.5f);
    EXPECT_FLOAT_EQ(s[0]->Volume(), 0.5f);
    EXPECT_EQ(PlayingEffects(), 12);
}

TEST_F(SfxPlay, MusicPitchGlidesATenthOfTheWay) {
    AudioSource* music = Sources().back();
    // One call covers a tenth of the remaining distance: 1 + 0.18 * 0.1 = 1.018. After 101 calls
    // 0.18 * 0.9^101 is left, about 0.000004, so the pitch settles on the target. How fast it
    // glides depends on how often it is called.
    Sfx::MusicPitch(1.18f);
    EXPECT_FLOAT_EQ(music->Pitch(), 1.018f);
    for (int i = 0; i < 100; i++) Sfx::MusicPitch(1.18f);
    EXPECT_NEAR(music->Pitch(), 1.18f, 1e-4);
}

TEST_F(SfxPlay, SoundOffSilencesEffectsButNotMusic) {
    Sfx::SetSettings({.sound = false, .music = true});
    Sfx::Play("click");
    Sfx::Play("boom", 1, 1, 0);
    EXPECT_EQ(PlayingEffects(), 0);
    EXPECT_TRUE(Sources().back()->IsPlaying());
    Sfx::SetSettings({.sound = true, .music = true});
    Sfx::Play("click");
    EXPECT_EQ(PlayingEffects(), 1) << "read at every Play";
}

// The sliders scale what plays; their bottom is off, like the switch.
TEST_F(SfxPlay, VolumesScaleEffectsAndMusic) {
    struct Case {
        SoundSettings settings;
        bool effectPlays;
        float effectVolume;  // of an effect played at 0.5
        bool musicPlays;
        float musicVolume;
    };
    // The slider multiplies the volume asked for: 0.5 * 0.4 = 0.2 for the effect and 0.3 * 0.5 =
    // 0.15 for the music. In the last row the switches are off but the music source keeps 0.3,
    // because its volume follows the slider and not the switch.
    const Case cases[] = {
        {{true, true, 1, 1}, true, 0.5f, true, 0.3f},
        {{true, true, 0.4f, 0.5f}, true, 0.2f, true, 0.15f},
        {{true, true, 0, 0}, false, 0, false, 0},
        {{false, false, 1, 1}, false, 0, false, 0.3f},
    };
    for (const Case& c : cases) {
        // Stops the music too, so the rows that expect it playing also show that SetSettings
        // starts it again.
        for (AudioSource* v : Sources()) v->Stop();
        Sfx::SetSettings(c.settings);
        Sfx::Play("boom", 1, 0.5f, 0);
        const auto s = Sources();
        EXPECT_EQ(PlayingEffects(), c.effectPlays ? 1 : 0) << c.settings.soundVolume;
        if (c.effectPlays) {
            // The turn moves on from row to row, so the effect sits on a different voice each time
            // and has to be searched for. The range leaves out the last source, the music.
            const auto played = std::find_if(s.begin(), s.end() - 1, [](AudioSource* v) { return v->IsPlaying(); });
            EXPECT_FLOAT_EQ((*played)->Volume(), c.effectVolume);
        }
        EXPECT_EQ(s.back()->IsPlaying(), c.musicPlays) << c.settings.musicVolume;
        EXPECT_FLOAT_EQ(s.back()->Volume(), c.musicVolume);
    }
}

TEST_F(SfxPlay, MusicSwitchStopsAndRestartsFromTheBeginning) {
    AudioSource* music = Sources().back();
    ASSERT_TRUE(music->IsPlaying());
    Sfx::SetSettings({.sound = true, .music = false});
    EXPECT_FALSE(music->IsPlaying());
    // Applying unchanged settings must leave the stopped music stopped.
    Sfx::Apply();
    EXPECT_FALSE(music->IsPlaying()) << "idempotent";
    Sfx::SetSettings({.sound = true, .music = true});
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->TimePosition(), 0);
    EXPECT_EQ(music->Clip(), Sfx::Clip("music"));
}

TEST_F(SfxPlay, MusicOffBeforeInitKeepsInitQuiet) {
    // The fixture has already called Init, and a second call would be ignored, so Stop comes
    // first. The settings are then changed while no source exists, and Init has to honour them.
    Sfx::Stop();
    Sfx::SetSettings({.sound = true, .music = false});
    Node* other = Node::Create("Other");
    Sfx::Init(other);
    AudioSource* music = MusicOf(other);
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->IsPlaying());
}

TEST(SfxBeforeInit, CallsAreHarmless) {
    Sfx::Stop();
    Sfx::Play("click");
    Sfx::MusicPitch(2);
    Sfx::Apply();
    EXPECT_EQ(Sfx::Clip("click"), nullptr);
    // Init without a node must leave Sfx as it was, with no clips to find.
    Sfx::Init(nullptr);
    EXPECT_EQ(Sfx::Clip("click"), nullptr);
}

}  // namespace
}  // namespace lumo
