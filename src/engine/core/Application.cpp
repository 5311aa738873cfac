/*
 * Runs each frame in a fixed order and keeps the host's settings in one function-local Shell. Time
 * moves first so that the scene updates with the new frame's time, and rendering comes last so
 * that it draws the updated state.
 */
#include "engine/core/Application.h"

#include "audio/voices/AudioVoices.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Graphics.h"

namespace lumo::Application {
namespace {

struct Shell {
    bool quit = false;
    bool batch = true;
    int targetFps = 60;
    FrameCost cost;
    int displayHz = 0;
    Event<bool> paused;
    Event<> quitting;
};

Shell& Sh() {
    static Shell s;
    return s;
}

}  // namespace

bool Init() {
    Sh().quit = false;
    return Graphics::InitGL();
}

void Frame(float realSeconds) {
    Time::Advance(realSeconds);
    Scene::Update();
    // An open device moves the voices on by pulling Mix; advancing them here as well would count
    // the time twice.
    if (!Audio::DeviceOpen()) AudioVoices::AdvanceWithoutDevice(realSeconds);
    Graphics::RenderFrame();
}

void Shutdown() {
    // Handlers run while the scene still exists.
    Sh().quitting();
    Scene::DestroyAll();
    Graphics::ShutdownGL();
}

void Quit() { Sh().quit = true; }
bool QuitRequested() { return Sh().quit; }
bool IsBatchMode() { return Sh().batch; }
void SetBatchMode(bool b) { Sh().batch = b; }
int TargetFrameRate() { return Sh().targetFps; }
void SetTargetFrameRate(int fps) { Sh().targetFps = fps; }
void ReportFrameCost(FrameCost cost) {
    // The caller's serial is overwritten: after report 4 the next is stored as 5, so a reader can
    // tell a new report from an old one with equal timings.
    cost.serial = Sh().cost.serial + 1;
    Sh().cost = cost;
}
FrameCost LastFrameCost() { return Sh().cost; }
int DisplayRate() { return Sh().displayHz; }
void SetDisplayRate(int hz) { Sh().displayHz = hz > 0 ? hz : 0; }
Event<bool>& Paused() { return Sh().paused; }
Event<>& Quitting() { return Sh().quitting; }

}  // namespace lumo::Application
