#pragma once

namespace lumo {

// The page's sound: the engine's mixer through emscripten's OpenAL, which plays on Web Audio.
// A queue of short stereo float buffers is topped up once per frame on the main thread (there is
// no audio thread here). The browser keeps the audio context suspended until a gesture: Unlock()
// from a touch, click or key handler resumes it, and until then the game counts as silent, so
// its voices move on in real time instead of piling up.
namespace WebAudio {

bool Open();
void Unlock();
// Tops the queue up; called once per frame before the frame runs.
void Pump();
void Close();

}  // namespace WebAudio
}  // namespace lumo
