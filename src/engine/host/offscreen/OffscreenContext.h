#pragma once
#include <memory>
#include <vector>

#include "shared/Color.h"

namespace lumo {

// A GLES 3.0 context without a display (EGL on Mesa's surfaceless platform) rendering into an
// offscreen framebuffer of a fixed size; it becomes the default target of Graphics. Tests and
// tools use it to render the real scene headless.
class OffscreenContext {
public:
    // Null (with a log line) when no such context can be made here.
    static std::unique_ptr<OffscreenContext> Create(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    // The offscreen image, row 0 at the bottom.
    std::vector<Color32> ReadPixels() const;

    struct Impl;

private:
    OffscreenContext() = default;
    std::unique_ptr<Impl> impl;
    int width = 0;
    int height = 0;
};

}  // namespace lumo
