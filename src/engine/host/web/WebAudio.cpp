/*
 * Feeds the engine's mixer into an OpenAL source through a small ring of buffers. Open makes the
 * device, context, source and buffers, and marks each buffer idle; every Pump then takes back the
 * buffers that have played, has Fill mix new sound into the idle ones and queues them again. Pump
 * also tells Audio whether the browser's context is really running. Close undoes it all and also
 * cleans up after an Open that failed halfway.
 */
#include "engine/host/web/WebAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten.h>

#include <array>
#include <span>
#include <vector>

#include "engine/audio/Audio.h"
#include "shared/Log.h"

namespace lumo::WebAudio {
namespace {

// 4 x 1024 frames is about 93 ms queued: enough to ride over a slow frame on a phone, short
// enough that a hit still sounds like the hit.
constexpr int BufferFrames = 1024;
constexpr int BufferCount = 4;
constexpr ALenum StereoFloat32 = 0x10011;  // AL_FORMAT_STEREO_FLOAT32 (AL_EXT_float32)

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
ALuint source = 0;
std::array<ALuint, BufferCount> buffers{};
std::vector<ALuint> idle;
std::vector<float> mix(static_cast<size_t>(BufferFrames) * 2);

EM_JS(int, AudioRunning, (), {
    return (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.state === 'running') ? 1 : 0;
});
EM_JS(void, AudioResume, (), {
    if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.state !== 'running')
        AL.currentCtx.audioCtx.resume();
});

// alBufferData copies the samples, so the one mix block can serve each buffer in turn: 1024 stereo
// frames are 2048 floats, or 8192 bytes.
void Fill(ALuint buffer) {
    Audio::Mix(std::span<float>(mix));
    alBufferData(buffer, StereoFloat32, mix.data(), static_cast<ALsizei>(mix.size() * sizeof(float)), Audio::OutputRate);
    alSourceQueueBuffers(source, 1, &buffer);
}

}  // namespace

bool Open() {
    if (context) return true;
    device = alcOpenDevice(nullptr);
    if (device) context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context) || !alIsExtensionPresent("AL_EXT_float32")) {
        Log::Info("[Audio] no Web Audio output; running silent");
        Close();
        return false;
    }
    alGenSources(1, &source);
    alGenBuffers(BufferCount, buffers.data());
    idle.assign(buffers.begin(), buffers.end());
    return true;
}

void Unlock() {
    if (context) AudioResume();
}

void Pump() {
    if (!context) return;
    const bool running = AudioRunning() != 0;
    if (running != Audio::DeviceOpen()) Audio::SetDeviceOpen(running);
    // While the context is suspended nothing is mixed, so the queue stays as it was.
    if (!running) return;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
        idle.push_back(b);
    }
    // The first running Pump finds all four buffers idle and fills them; later ones refill only
    // what has played.
    while (!idle.empty()) {
        Fill(idle.back());
        idle.pop_back();
    }
    // A frame slower than the queue lets the source run dry and stop; start it again.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(source);
}

void Close() {
    // Stopping and deleting the source comes first, because OpenAL refuses to delete a buffer that
    // is still queued.
    if (source) {
        alSourceStop(source);
        alDeleteSources(1, &source);
        alDeleteBuffers(BufferCount, buffers.data());
        source = 0;
    }
    idle.clear();
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
    Audio::SetDeviceOpen(false);
}

}  // namespace lumo::WebAudio
