#pragma once

namespace lumo {

// How fast the game runs: the game-wide pause (the run dialogs pause, a screen switch resumes) and
// the time scale Time applies. The screen feel (hit-stop, slow motion) reads the pause and asks for
// its scale through SetScale; nothing else writes Time's scale. A paused game stays at 0 whatever
// is asked. Stopped by the root's lifetime; tests start clean through the same Stop(). Main thread only.
namespace GameClock {

bool Paused();
// Takes effect at the next SetScale (the screen feel asks once a frame).
void SetPaused(bool paused);
// The scale of this frame on: scale, or 0 while paused.
void SetScale(float scale);
// Not paused, at normal speed now.
void Resume();
// Not paused; Time's scale back to 1.
void Stop();

}  // namespace GameClock
}  // namespace lumo
