#pragma once
#include <cstdint>

#include "shared/Event.h"

namespace lumo {

// The frame of the game as every host drives it. A host (engine/host/*) owns the context, the
// window or page, the input and audio devices and the loop; it calls Init once its GL context is
// current and the screen size is set, Frame once per displayed frame, and Shutdown before the
// context goes. Only hosts loop: a scripted driver asks the offscreen host for frames (a count of
// them, or until a condition holds) instead of calling Frame itself.
namespace Application {

// Sets up rendering for the current GL context and clears any earlier quit request. False (with
// a log line) when the context cannot draw; the host then gives up.
bool Init();
// One frame: the host has called Input::BeginFrame and fed this frame's events. Advances Time by
// realSeconds, updates the scene, flushes destructions, moves audio on when no device pulls it,
// and renders with the current backend.
void Frame(float realSeconds);
// Raises Quitting, destroys the scene (persistent objects too) and frees the GL objects.
void Shutdown();

// Asks the host to stop after the current frame.
void Quit();
bool QuitRequested();

// True when no window exists (tests, tools, headless runs).
bool IsBatchMode();
void SetBatchMode(bool b);

// The pace a host aims for; <= 0: unpaced.
int TargetFrameRate();
void SetTargetFrameRate(int fps);
// The display's refresh rate as the host found it; 0 where the host cannot tell or is paced by
// the display itself (a browser's animation frames).
int DisplayRate();
void SetDisplayRate(int hz);

// The host's measure of the last displayed frame: its busy time from its start to the swap, or,
// where only the display's pace is seen (a browser, a vsynced swap), the interval between frames.
// Whoever picks the render scale reads it; 0 until a host has measured a frame.
// Only drawn frames are reported (an unchanged frame costs next to nothing and says nothing);
// serial counts the reports.
struct FrameCost {
    float seconds = 0;
    bool paceOnly = false;
    uint64_t serial = 0;
};
void ReportFrameCost(FrameCost cost);
FrameCost LastFrameCost();

// Raised on the main thread by the host: focus lost/regained (true = paused), and before shutdown.
Event<bool>& Paused();
Event<>& Quitting();

}  // namespace Application
}  // namespace lumo
