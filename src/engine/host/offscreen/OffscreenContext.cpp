/*
 * Brings up a GLES 3 context with no window and points the engine's screen at a texture-backed
 * framebuffer, so whole frames can be run and read back as pixels. Create builds in dependency
 * order: EGL display, context, colour texture, framebuffer, then Graphics and Application, which
 * need a current context. The frame loops drive Input and Application by hand, and the destructor
 * undoes the setup in reverse.
 */
#include "engine/host/offscreen/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <chrono>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/PngWriter.h"
#include "shared/Log.h"

namespace lumo {

// Keeps the EGL and GL types out of the header. The EGL handles start at their "none" values,
// which the destructor tests before releasing them.
struct OffscreenContext::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint fbo = 0;
    GLuint color = 0;
};

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("[Graphics] offscreen size " + std::to_string(width) + "x" + std::to_string(height) + " refused");
        return nullptr;
    }
    // An extension entry point has to be looked up at run time.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        Log::Warning("[Graphics] EGL has no eglGetPlatformDisplayEXT; no offscreen GL");
        return nullptr;
    }
    // The surfaceless platform needs no display server; the default display fails without one.
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        Log::Warning("[Graphics] no surfaceless EGL display; no offscreen GL");
        return nullptr;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count decides. Without a match
    // the context is created with no config.
    const bool haveConfig = eglChooseConfig(dpy, configAttribs, &config, 1, &count) && count > 0;
    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, haveConfig ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttribs);
    // Current without a surface: there is no default framebuffer to draw to, hence the one built
    // below.
    if (ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        Log::Warning("[Graphics] could not make a GLES 3 context current offscreen");
        if (ctx != EGL_NO_CONTEXT) eglDestroyContext(dpy, ctx);
        eglTerminate(dpy);
        return nullptr;
    }
    // From here the object owns the display and context, so the later early returns release them
    // through its destructor.
    std::unique_ptr<OffscreenContext> oc(new OffscreenContext());
    oc->impl = std::make_unique<Impl>();
    oc->impl->display = dpy;
    oc->impl->context = ctx;
    oc->width = width;
    oc->height = height;
    glGenTextures(1, &oc->impl->color);
    glBindTexture(GL_TEXTURE_2D, oc->impl->color);
    // Null data only allocates the storage.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &oc->impl->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, oc->impl->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, oc->impl->color, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("[Graphics] offscreen framebuffer incomplete");
        return nullptr;
    }
    Graphics::SetScreenSize(width, height, oc->impl->fbo);
    if (!Application::Init()) return nullptr;
    Application::SetBatchMode(true);
    return oc;
}

OffscreenContext::~OffscreenContext() {
    if (!impl) return;
    if (impl->context != EGL_NO_CONTEXT) {
        // Runs while the context is still current, as the GL deletes after it also require.
        Application::Shutdown();
        glDeleteFramebuffers(1, &impl->fbo);
        glDeleteTextures(1, &impl->color);
        eglMakeCurrent(impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(impl->display, impl->context);
    }
    if (impl->display != EGL_NO_DISPLAY) eglTerminate(impl->display);
    // Graphics must not keep the name of the deleted framebuffer.
    Graphics::SetScreenSize(width, height, 0);
}

// The step is game time, not real time: 60 frames of 1/60 s advance one second however fast they
// run. A count of 0 or less runs nothing.
void OffscreenContext::RunFrames(int count, float seconds, const std::function<void(int frame)>& beforeEach) {
    for (int i = 0; i < count; ++i) {
        Input::BeginFrame();
        if (beforeEach) beforeEach(i);
        Application::Frame(seconds);
    }
}

bool OffscreenContext::RunUntil(const std::function<bool()>& done, float timeoutSeconds, float seconds,
                                const std::function<void(int frame)>& beforeEach) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; !done(); ++i) {
        const std::chrono::duration<float> spent = std::chrono::steady_clock::now() - start;
        // Tested after done() and only between frames, so a condition that already holds wins even
        // with a timeout of 0, and a slow frame can overrun the limit.
        if (spent.count() > timeoutSeconds) return false;
        Input::BeginFrame();
        if (beforeEach) beforeEach(i);
        Application::Frame(seconds);
    }
    return true;
}

void OffscreenContext::Finish() const { glFinish(); }

std::vector<Color32> OffscreenContext::ReadPixels() const { return Graphics::ReadScreenPixels(); }

bool OffscreenContext::WritePng(const std::string& path) const {
    // A screen is opaque: blending leaves the target's alpha below 1 where translucent things were
    // drawn, which an image viewer would show as see-through.
    std::vector<Color32> px = ReadPixels();
    // Changes only this copy; the framebuffer keeps its blended alpha.
    for (Color32& c : px) c.a = 255;
    // Qualified because the plain name would find this member instead of the free function.
    return lumo::WritePng(path, width, height, px);
}

}  // namespace lumo
