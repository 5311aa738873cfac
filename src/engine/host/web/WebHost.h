#pragma once
#include <functional>
#include <optional>
#include <string>

#include "shared/Vec2.h"

namespace lumo {

// The browser host: a WebGL 2 context on the page's canvas, touch, mouse and keyboard from
// emscripten's html5 API, the canvas kept at the page's size times the device pixel ratio, the
// page's visibility as Application::Paused, and the frame loop on the browser's animation frame.
// Single-threaded: everything, audio mixing included, runs in the animation-frame callback.
namespace WebHost {

struct Config {
    std::string canvas = "#canvas";  // CSS selector of the canvas
    // Called after each frame is rendered (1 = first frame).
    std::function<void(int frame)> onFrameRendered;
    // Called after each frame without asking for a redraw: reads the game's state for the page.
    std::function<void()> afterFrame;
};

// Starts the host and returns at once (the browser owns the loop): mounts the save folder,
// waits for its saved files, creates the context, calls Application::Init and then onStart, then
// runs a frame per animation frame until Application::Quit. Returns non-zero (and tells the page)
// when the canvas has no WebGL 2.
int Run(const Config& config, const std::function<void()>& onStart);

// Work that runs on a worker thread on desktop: runs one step per frame until it answers false.
// Steps posted before the game starts run once it has.
void RunOverFrames(std::function<bool()> step);

// What the page may ask the game where a named thing is on screen (a centre in frame pixels, y
// up, as the cameras see it), for the browser test to tap it as a player would:
// Module.lumoLocate(name) answers [x, y] in CSS pixels of the canvas, or null.
void SetLocator(std::function<std::optional<Vec2>(const std::string& name)> locate);

// Tells the page something (Module.onHostEvent(what)); the page's own script decides what to do.
void TellPage(const std::string& what);

// Module.lumoText(name) answers what the named thing's text says ("" when there is none), for the
// browser test to read toasts and labels.
void SetTextReader(std::function<std::string(const std::string& name)> read);

// A parameter of the page's address ("?level=3" -> "3"); empty when absent.
std::string PageParameter(const std::string& name);

}  // namespace WebHost
}  // namespace lumo
