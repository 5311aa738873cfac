#include "engine/host/sdl/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Haptics.h"
#include "engine/core/Input.h"
#include "engine/ui/TextInput.h"
#include "engine/gfx/Graphics.h"
#include "engine/host/sdl/SdlAudio.h"
#include "shared/Log.h"

namespace lumo::SdlHost {
namespace {

// The first haptic device SDL finds rumbles for the game's pulses; a desktop without one has none
// and the pulses do nothing. The device stays open for the life of the process.
void OpenHaptics() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0 || SDL_NumHaptics() < 1) return;
    SDL_Haptic* h = SDL_HapticOpen(0);
    if (!h || SDL_HapticRumbleInit(h) != 0) {
        if (h) SDL_HapticClose(h);
        return;
    }
    Log::Info(std::string("[App] vibration through ") + (SDL_HapticName(0) ? SDL_HapticName(0) : "a haptic device"));
    Haptics::SetBackend([h](int ms) { SDL_HapticRumblePlay(h, 0.6f, static_cast<Uint32>(ms)); });
}

constexpr float MaxFrameSeconds = 1.0f / 3.0f;
// Room for a window manager's title bar when the first window is fitted to the display.
constexpr int TitleBarAllowance = 48;

Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LGUI:
        case SDLK_RGUI: return Key::Ctrl;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_DELETE: return Key::Delete;
        default: return Key::Unknown;
    }
}

void Pump(SDL_Window* window) {
    int winW = 1, winH = 1, drawW = 1, drawH = 1;
    SDL_GetWindowSize(window, &winW, &winH);
    SDL_GL_GetDrawableSize(window, &drawW, &drawH);
    // Window points to drawable pixels.
    const float sx = static_cast<float>(drawW) / static_cast<float>(std::max(1, winW));
    const float sy = static_cast<float>(drawH) / static_cast<float>(std::max(1, winH));
    // Pointer positions are in drawable pixels with y up, like the cameras.
    auto fromWindow = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * sx, static_cast<float>(drawH) - static_cast<float>(y) * sy};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Application::Quit(); break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) Input::FeedKey(MapKey(e.key.keysym.sym), true);
                if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) && TextInput::Wanted()) {
                    if (char* clip = SDL_GetClipboardText()) {
                        TextInput::FeedText(clip);
                        SDL_free(clip);
                    }
                }
                break;
            case SDL_TEXTINPUT: TextInput::FeedText(e.text.text); break;
            case SDL_TEXTEDITING: TextInput::FeedComposition(e.edit.text); break;
            case SDL_KEYUP: Input::FeedKey(MapKey(e.key.keysym.sym), false); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry these
                Input::FeedPointer({0, e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                                    fromWindow(e.button.x, e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::FeedPointer({0, PointerPhase::Move, fromWindow(e.motion.x, e.motion.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                const PointerPhase ph = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                        : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                                 : PointerPhase::Move;
                const Vec2 p{e.tfinger.x * static_cast<float>(Graphics::ScreenWidth()),
                             (1 - e.tfinger.y) * static_cast<float>(Graphics::ScreenHeight())};
                Input::FeedPointer({1 + static_cast<int>(e.tfinger.fingerId & 0xFFFF), ph, p});
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::Paused()(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::Paused()(false);
                // What the window showed may be gone; the next frame draws even if unchanged.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    Graphics::Invalidate();
                break;
            case SDL_APP_WILLENTERBACKGROUND: Application::Paused()(true); break;
            case SDL_APP_DIDENTERFOREGROUND: Application::Paused()(false); break;
            default: break;
        }
    }
}

// The first window: the design size fitted into the usable area of the display it opens on,
// centred there with the title bar's allowance above it (a centre on the whole display can put
// the title bar under a panel or off the top).
struct Placement {
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    Size size;
};

Placement FirstWindow(const Config& config) {
    const Size design{config.width, config.height};
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, design};
    const Size size = FitWindow(design, {usable.w, usable.h}, TitleBarAllowance);
    const int x = usable.x + std::max(0, (usable.w - size.width) / 2);
    const int y = usable.y + TitleBarAllowance + std::max(0, (usable.h - TitleBarAllowance - size.height) / 2);
    return {x, y, size};
}

// Sleeps most of the time left until the next frame, busy-waiting for at most a millisecond.
void Pace(Uint64 freq, Uint64& nextFrame) {
    const int fps = Application::TargetFrameRate();
    if (fps <= 0) return;
    const Uint64 period = freq / static_cast<Uint64>(fps);
    nextFrame += period;
    Uint64 t = SDL_GetPerformanceCounter();
    if (t > nextFrame + period) nextFrame = t;  // fell behind: do not try to catch up
    while (t < nextFrame) {
        const double msLeft = static_cast<double>(nextFrame - t) * 1000.0 / static_cast<double>(freq);
        SDL_Delay(msLeft > 2 ? static_cast<Uint32>(msLeft - 1) : (msLeft > 1 ? 1 : 0));
        if (msLeft <= 1) break;
        t = SDL_GetPerformanceCounter();
    }
}

const std::string NoDisplay =
    "[App] no display to open a window on; run under a desktop or xvfb-run, or use lumo-assets shot for a headless frame";

// On a Unix desktop with neither variable set, SDL's probing of each video driver prints its own
// complaints (Wayland's "XDG_RUNTIME_DIR is invalid") before ours; say the one thing that matters.
bool NoDisplayAtAll() {
#if defined(__unix__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    const auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    return unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

}  // namespace

Size FitWindow(Size design, Size usable, int decoration) {
    const int w0 = std::max(1, design.width), h0 = std::max(1, design.height);
    const int availW = std::max(1, usable.width), availH = std::max(1, usable.height - std::max(0, decoration));
    // Scale = min(1, availW / w0, availH / h0), kept as a fraction so the aspect survives rounding.
    long num = 1, den = 1;
    if (static_cast<long>(availW) * den < static_cast<long>(w0) * num) num = availW, den = w0;
    if (static_cast<long>(availH) * den < static_cast<long>(h0) * num) num = availH, den = h0;
    return {std::max(1, static_cast<int>(static_cast<long>(w0) * num / den)),
            std::max(1, static_cast<int>(static_cast<long>(h0) * num / den))};
}

std::string PreferencesFolder(const std::string& organisation, const std::string& application) {
    char* path = SDL_GetPrefPath(organisation.c_str(), application.c_str());
    if (!path) {
        Log::Warning(std::string("[Host] no preferences folder: ") + SDL_GetError());
        return {};
    }
    std::string folder = path;
    SDL_free(path);
    return folder;
}

int Run(const Config& config, const std::function<void()>& onStart) {
    if (config.targetFrameRate != 0) Application::SetTargetFrameRate(config.targetFrameRate);
    // Mesa's software rasteriser starts a worker per core; for frames this small more than four
    // cost more processor time in hand-offs than they save. A count the user set wins.
    setenv("LP_NUM_THREADS", "4", 0);
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (NoDisplayAtAll()) {
        Log::Error(NoDisplay);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error(std::string("[App] cannot open a window: ") + SDL_GetError() +
                   " (no display? run under xvfb-run, or use the headless tools)");
        return 2;
    }
    // SDL falls back to its offscreen driver when there is no display; a game nobody can see is
    // a failure unless that driver was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") && !(asked && *asked)) {
        Log::Error(NoDisplay + " (SDL video driver '" + driver + "')");
        SDL_Quit();
        return 2;
    }
    Log::Info(std::string("[App] video driver ") + (driver ? driver : "?"));
    OpenHaptics();
    SDL_DisplayMode mode{};
    const bool known = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0;
    Application::SetDisplayRate(known ? mode.refresh_rate : 60);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    const Placement first = FirstWindow(config);
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), first.x, first.y, first.size.width, first.size.height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Log::Error(std::string("[App] cannot open a window: ") + SDL_GetError());
        SDL_Quit();
        return 2;
    }
    SDL_SetWindowMinimumSize(window, config.minWidth, config.minHeight);
    SDL_GLContext ctx = SDL_GL_CreateContext(window);
    if (!ctx) {
        Log::Error(std::string("[App] cannot create a GLES 3.0 context: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 3;
    }
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    SDL_DisableScreenSaver();
    int dw = 1, dh = 1;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    Graphics::SetScreenSize(dw, dh, 0);
    if (!Application::Init()) {
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 3;
    }
    Application::SetBatchMode(false);
    SdlAudio::Open();
    if (onStart) onStart();

    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    Uint64 nextFrame = last;
    int frames = 0;
    while (!Application::QuitRequested()) {
        Input::BeginFrame();
        TextInput::BeginFrame();
        // Text input (and the on-screen keyboard) is on while a text field has the focus.
        if (TextInput::Wanted() != (SDL_IsTextInputActive() == SDL_TRUE)) {
            if (TextInput::Wanted()) {
                SDL_StartTextInput();
            } else {
                SDL_StopTextInput();
            }
        }
        Pump(window);
        if (Application::QuitRequested()) break;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (dw != Graphics::NativeWidth() || dh != Graphics::NativeHeight()) Graphics::SetScreenSize(dw, dh, 0);
        const Uint64 now = SDL_GetPerformanceCounter();
        // A stall (window drag, debugger) counts as at most a third of a second.
        const float dt = std::min(static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq)),
                                  MaxFrameSeconds);
        last = now;
        // Whoever reads a frame's pixels gets it drawn into the back buffer.
        if (config.onFrameRendered) Graphics::Invalidate();
        Application::Frame(dt);
        ++frames;
        if (config.onFrameRendered) config.onFrameRendered(frames);
        // An unchanged frame was not drawn: the window keeps showing the last one.
        if (Graphics::LastFrameStats().drawn) {
            SDL_GL_SwapWindow(window);
            // The swap waits for the rasteriser; with vertical sync it waits for the display too.
            const double busy = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
            Application::ReportFrameCost({static_cast<float>(busy), config.vsync});
        }
        if (config.maxFrames > 0 && frames >= config.maxFrames) break;
        Pace(freq, nextFrame);
    }
    Application::Shutdown();
    SdlAudio::Close();
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(window);
    SDL_Quit();
    Application::SetBatchMode(true);
    return 0;
}

}  // namespace lumo::SdlHost
