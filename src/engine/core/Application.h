#pragma once
#include <functional>
#include <string>

#include "shared/Event.h"

namespace lumo {

struct AppConfig {
    std::string title = "Game";
    int width = 540;      // window size in pixels
    int height = 1170;
    int targetFrameRate = 60;
    bool vsync = false;
    int maxFrames = 0;    // stop after this many frames (0: run until quit)
    // Called after each frame is rendered, before it is shown (1 = first frame).
    std::function<void(int frame)> onFrameRendered;
};

// The application shell: an SDL2 window with a GLES 3.0 context, the frame loop (input, Time,
// Scene::Update, rendering, frame pacing that sleeps instead of spinning), resize handling and
// a clean shutdown. The headless path (OffscreenContext) shares everything but the window.
namespace Application {

// Opens the window and runs frames until Quit or the window closes; onStart runs once after the
// context exists. Returns 0 on a normal exit, non-zero (with a log line) when no window or
// context could be made.
int Run(const AppConfig& config, const std::function<void()>& onStart);
void Quit();

// One frame of the loop without a window: Input::BeginFrame must have been called by the
// feeder; advances Time by realSeconds, updates the scene, flushes destructions and renders
// with the current backend.
void Step(float realSeconds);

// True when no window exists (tests, tools, headless runs).
bool IsBatchMode();
void SetBatchMode(bool b);

int TargetFrameRate();
void SetTargetFrameRate(int fps);   // <= 0: unpaced

// Raised on the main thread: focus lost/regained (true = paused), and before shutdown.
Event<bool>& Paused();
Event<>& Quitting();

}  // namespace Application
}  // namespace lumo
