#pragma once
#include <functional>
#include <string>

namespace lumo {

// The desktop host: an SDL2 window with a GLES 3.0 context, the audio device, and the frame loop
// that feeds input and calls Application::Frame (with pacing that sleeps instead of spinning).
namespace SdlHost {

struct Config {
    std::string title = "Game";
    // The window the game is designed for; the first window keeps this aspect and shrinks to fit
    // the display's usable area (title bar included).
    int width = 540;
    int height = 1170;
    int minWidth = 200;
    int minHeight = 360;
    int targetFrameRate = 60;
    bool vsync = false;
    int maxFrames = 0;    // stop after this many frames (0: run until quit)
    // Called after each frame is rendered, before it is shown (1 = first frame).
    std::function<void(int frame)> onFrameRendered;
};

// Opens the window and runs frames until Application::Quit or the window closes; onStart runs once
// after Application::Init. Returns 0 on a normal exit, non-zero (with a log line) when no window or
// context could be made.
int Run(const Config& config, const std::function<void()>& onStart);

// The size of the first window for a design size on a usable area (both in window points):
// the design aspect, no larger than the design, and leaving `decoration` points for a title bar.
struct Size {
    int width = 0;
    int height = 0;
};
Size FitWindow(Size design, Size usable, int decoration);

// The folder the platform keeps this user's data for the application in (created if missing), with
// a trailing separator; empty (with a log line) when there is none.
std::string PreferencesFolder(const std::string& organisation, const std::string& application);

}  // namespace SdlHost
}  // namespace lumo
