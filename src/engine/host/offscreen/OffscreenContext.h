#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/Color.h"

namespace lumo {

// The headless host: a GLES 3.0 context without a display (EGL on Mesa's surfaceless platform)
// rendering into an offscreen framebuffer of a fixed size, which becomes the default target of
// Graphics. Tests, tools and scripted drivers use it to run the real game headless: Create, build
// the scene, RunFrames, then ReadPixels or WritePng. Destroying it shuts the application down
// (scene first, then the GL objects).
class OffscreenContext {
public:
    // Null (with a log line) when no such context can be made here.
    static std::unique_ptr<OffscreenContext> Create(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    // Runs `count` frames of `seconds` each through Application::Frame. beforeEach(i) runs after
    // Input::BeginFrame of frame i (0-based), so a driver can feed that frame's input.
    void RunFrames(int count, float seconds = 1.0f / 60.0f, const std::function<void(int frame)>& beforeEach = {});
    // Runs frames as RunFrames does until done() holds before a frame; false when it still does not
    // after timeoutSeconds of real time (answers from other threads arrive in real time).
    bool RunUntil(const std::function<bool()>& done, float timeoutSeconds, float seconds = 1.0f / 60.0f,
                  const std::function<void(int frame)>& beforeEach = {});
    // Waits until the renderer (whose rasteriser may run on other threads) has finished every
    // frame so far.
    void Finish() const;
    // The offscreen image, row 0 at the bottom.
    std::vector<Color32> ReadPixels() const;
    // Writes the image as an opaque PNG; false (with a log line) when the file cannot be written.
    bool WritePng(const std::string& path) const;

    struct Impl;

private:
    OffscreenContext() = default;
    std::unique_ptr<Impl> impl;
    int width = 0;
    int height = 0;
};

}  // namespace lumo
