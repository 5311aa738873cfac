#include "engine/host/sdl/SdlAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <span>
#include <string>

#include "engine/audio/Audio.h"
#include "shared/Log.h"

namespace lumo::SdlAudio {
namespace {

SDL_AudioDeviceID device = 0;

void Callback(void*, Uint8* stream, int len) {
    const size_t floats = static_cast<size_t>(len) / sizeof(float);
    Audio::Mix(std::span<float>(reinterpret_cast<float*>(stream), floats));
}

// The sound libraries SDL probes print their own complaints (a dozen ALSA lines on a machine
// without a sound card) straight to stderr; while probing, stderr goes to /dev/null and the
// outcome is reported in one line of ours.
class QuietStderr {
public:
    QuietStderr() {
        saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved < 0) return;
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved = -1;
};

}  // namespace

bool Open() {
    if (device) return true;
    std::string failure;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = std::string("no audio driver (") + SDL_GetError() + ")";
        } else {
            SDL_AudioSpec want{};
            want.freq = Audio::OutputRate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = 1024;
            want.callback = Callback;
            SDL_AudioSpec have{};
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (!device) {
                failure = std::string("no audio device (") + SDL_GetError() + ")";
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!device) {
        Log::Info("[Audio] " + failure + "; running silent");
        return false;
    }
    Audio::SetDeviceOpen(true);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void Close() {
    if (!device) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    Audio::SetDeviceOpen(false);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace lumo::SdlAudio
