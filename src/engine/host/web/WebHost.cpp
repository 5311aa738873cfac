#include "engine/host/web/WebHost.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/FileExchange.h"
#include "engine/core/Haptics.h"
#include "engine/core/Input.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/TextInput.h"
#include "engine/host/web/WebAudio.h"
#include "engine/host/web/WebStorage.h"
#include "shared/Log.h"

namespace lumo::WebHost {
namespace {

constexpr float MaxFrameSeconds = 1.0f / 3.0f;

// Events arrive between animation frames; a frame starts with Input::BeginFrame, so they wait
// here and are fed in order at the start of the next frame.
struct Queued {
    bool isKey = false;
    Key key = Key::Unknown;
    bool down = false;
    PointerEvent pointer;
};

struct State {
    Config config;
    std::function<void()> onStart;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    bool started = false;
    bool mouseHeld = false;
    double lastTime = 0;
    bool lastDrawn = false;
    int frames = 0;
    std::vector<Queued> queue;
    std::deque<std::function<bool()>> work;
    std::function<std::optional<Vec2>(const std::string&)> locate;
    std::string located;
    std::function<std::string(const std::string&)> readText;
    std::string textRead;
    // Text from the page's text entry since the last frame, and whether the game wants it.
    std::string typed;
    bool textWanted = false;
};

State& S() {
    static State s;
    return s;
}

EM_JS(void, ShowNoWebGl2, (), {
    if (typeof Module.onNoWebGl2 === 'function') Module.onNoWebGl2();
});
EM_JS(int, JsCanVibrate, (), { return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0; });
EM_JS(void, JsVibrate, (int ms), { navigator.vibrate(ms); });
EM_JS(void, JsTellPage, (const char* what), {
    if (typeof Module.onHostEvent === 'function') Module.onHostEvent(UTF8ToString(what));
});

// The page's safe-area insets in CSS pixels (top, bottom, left, right), read from an element of
// the shell whose padding is env(safe-area-inset-*); zeros without one.
EM_JS(void, JsSafeArea, (float* out), {
    var probe = document.getElementById('safe-area');
    var cs = probe ? getComputedStyle(probe) : null;
    var v = cs ? [cs.paddingTop, cs.paddingBottom, cs.paddingLeft, cs.paddingRight] : [0, 0, 0, 0];
    for (var i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = parseFloat(v[i]) || 0;
});

const char* Canvas() { return S().config.canvas.c_str(); }

// Notches and rounded corners, in frame pixels for SafeArea.
void FitSafeArea(double cssW, double cssH) {
    float css[4] = {0, 0, 0, 0};
    JsSafeArea(css);
    const float sx = static_cast<float>(Graphics::ScreenWidth() / std::max(1.0, cssW));
    const float sy = static_cast<float>(Graphics::ScreenHeight() / std::max(1.0, cssH));
    SafeArea::SetSimulatedInsets(css[0] * sy, css[1] * sy, css[2] * sx, css[3] * sx);
}

// Canvas pixels = its CSS size times the device pixel ratio, so nothing is scaled by the page.
void FitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(Canvas(), &cssW, &cssH);
    const double dpr = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * dpr)));
    int curW = 0, curH = 0;
    emscripten_get_canvas_element_size(Canvas(), &curW, &curH);
    if (curW != w || curH != h) emscripten_set_canvas_element_size(Canvas(), w, h);
    if (w != Graphics::NativeWidth() || h != Graphics::NativeHeight()) {
        Graphics::SetScreenSize(w, h, 0);
        FitSafeArea(cssW, cssH);
        Graphics::Invalidate();
    }
}

// CSS pixels from the canvas's top-left to the frame's pixels with y up, like the cameras.
Vec2 FromCss(double x, double y) {
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size(Canvas(), &cssW, &cssH);
    const double sx = static_cast<double>(Graphics::ScreenWidth()) / std::max(1.0, cssW);
    const double sy = static_cast<double>(Graphics::ScreenHeight()) / std::max(1.0, cssH);
    return {static_cast<float>(x * sx), static_cast<float>((cssH - y) * sy)};
}

void QueuePointer(int id, PointerPhase phase, Vec2 at) {
    Queued q;
    q.pointer = {id, phase, at};
    S().queue.push_back(q);
}

void QueueKey(Key k, bool down) {
    Queued q;
    q.isKey = true;
    q.key = k;
    q.down = down;
    S().queue.push_back(q);
}

Key MapKey(const EmscriptenKeyboardEvent& e) {
    const std::string key = e.key;
    if (key == "Escape" || key == "GoBack" || key == "BrowserBack") return Key::Escape;
    if (key == " ") return Key::Space;
    if (key == "Enter") return Key::Return;
    if (key == "Backspace") return Key::Backspace;
    if (key == "Tab") return Key::Tab;
    if (key == "ArrowLeft") return Key::Left;
    if (key == "ArrowRight") return Key::Right;
    if (key == "ArrowUp") return Key::Up;
    if (key == "ArrowDown") return Key::Down;
    if (key == "Shift") return Key::Shift;
    if (key == "Control" || key == "Meta") return Key::Ctrl;
    if (key == "Home") return Key::Home;
    if (key == "End") return Key::End;
    if (key == "Delete") return Key::Delete;
    if (key.size() == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    }
    return Key::Unknown;
}

// A key that writes a character ("a", "é", "€"), as opposed to a named key ("Backspace").
bool WritesCharacter(const EmscriptenKeyboardEvent& e) {
    const size_t n = std::strlen(e.key);
    return n == 1 || (n > 1 && n <= 4 && (static_cast<unsigned char>(e.key[0]) & 0x80));
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    WebAudio::Unlock();
    // While a text field is focused the page's text entry has the keyboard: characters, pastes
    // and the browser's own clipboard keys reach it (its input event sends the text on), and
    // only the editing keys and Ctrl+A come here.
    if (S().textWanted && WritesCharacter(*e)) {
        const bool command = e->ctrlKey || e->metaKey;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(e->key[0])));
        if (!command || c == 'v' || c == 'c' || c == 'x') return EM_FALSE;
    }
    const Key k = MapKey(*e);
    if (k == Key::Unknown) return EM_FALSE;  // the browser keeps its own shortcuts
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && e->repeat) return EM_TRUE;
    QueueKey(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    // Browsers count touchend as the gesture that may start sound, not touchstart.
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) WebAudio::Unlock();
    const PointerPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? PointerPhase::Down
                               : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? PointerPhase::Move
                                                                    : PointerPhase::Up;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        QueuePointer(1 + static_cast<int>(t.identifier & 0xFFFF), phase, FromCss(t.targetX, t.targetY));
    }
    return EM_TRUE;  // no scrolling, zooming or synthesised mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    State& s = S();
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        WebAudio::Unlock();
        s.mouseHeld = true;
        QueuePointer(0, PointerPhase::Down, FromCss(e->targetX, e->targetY));
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (!s.mouseHeld) return EM_FALSE;
        s.mouseHeld = false;
        QueuePointer(0, PointerPhase::Up, FromCss(e->targetX, e->targetY));
    } else {
        QueuePointer(0, PointerPhase::Move, FromCss(e->targetX, e->targetY));
    }
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // Raised now, not at the next frame: a hidden page gets no frames, and whatever the game
    // saves on pause must be written before the tab may be closed.
    if (!S().started) return EM_FALSE;
    Application::Paused()(e->hidden != 0);
    if (!e->hidden) Graphics::Invalidate();
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    if (S().started) FitCanvas();
    return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
    Log::Error("[App] the WebGL context was lost; reload the page");
    TellPage("context-lost");
    return EM_TRUE;
}

void Listen() {
    const char* c = Canvas();
    emscripten_set_touchstart_callback(c, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(c, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(c, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(c, nullptr, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(c, nullptr, EM_FALSE, OnMouse);
    // Moves and releases outside the canvas still belong to a drag that started on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_webglcontextlost_callback(c, nullptr, EM_FALSE,
                                             reinterpret_cast<em_webgl_context_callback>(OnContextLost));
}

void Stop() {
    State& s = S();
    Application::Shutdown();
    WebAudio::Close();
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(s.gl);
    s.gl = 0;
    Application::SetBatchMode(true);
    TellPage("quit");
}

// Feeds this frame's share of the queue and keeps the rest. A press and its release (or a key's
// down and up) never land in the same frame: a tap shorter than a slow frame still shows the
// game one frame with the finger down, as a button needs to see a press.
void Feed(std::vector<Queued>& queue) {
    std::vector<int> pressed;
    std::vector<Key> keysDown;
    size_t i = 0;
    for (; i < queue.size(); ++i) {
        const Queued& q = queue[i];
        if (q.isKey) {
            if (!q.down && std::find(keysDown.begin(), keysDown.end(), q.key) != keysDown.end()) break;
            if (q.down) keysDown.push_back(q.key);
            Input::FeedKey(q.key, q.down);
        } else {
            if (q.pointer.phase == PointerPhase::Up &&
                std::find(pressed.begin(), pressed.end(), q.pointer.id) != pressed.end())
                break;
            if (q.pointer.phase == PointerPhase::Down) pressed.push_back(q.pointer.id);
            Input::FeedPointer(q.pointer);
        }
    }
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(i));
}

// The page's text entry: an input element out of sight that holds the keyboard focus while a
// text field is focused, so a phone opens its on-screen keyboard and pastes and input methods
// work. A tap while text is wanted focuses it within the gesture, as phones require.
EM_JS(void, JsInstallTextEntry, (), {
    var entry = document.createElement('input');
    entry.id = 'text-entry';
    entry.type = 'text';
    entry.setAttribute('autocomplete', 'off');
    entry.setAttribute('autocorrect', 'off');
    entry.setAttribute('autocapitalize', 'characters');
    entry.setAttribute('spellcheck', 'false');
    entry.setAttribute('enterkeyhint', 'go');
    entry.setAttribute('aria-label', 'text entry');
    entry.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;' +
                          'font-size:16px;pointer-events:none;-webkit-user-select:text;user-select:text;';
    document.body.appendChild(entry);
    var send = function(fn, text) {
        var n = lengthBytesUTF8(text) + 1;
        var p = _malloc(n);
        stringToUTF8(text, p, n);
        fn(p);
        _free(p);
    };
    entry.addEventListener('input', function(e) {
        if (e.isComposing) { send(_lumo_text_composition, entry.value); return; }
        if (entry.value) send(_lumo_text_typed, entry.value);
        entry.value = "";
    });
    entry.addEventListener('compositionend', function() {
        send(_lumo_text_composition, "");
        if (entry.value) send(_lumo_text_typed, entry.value);
        entry.value = "";
    });
    Module.lumoWantText = function(on) {
        Module.lumoTextWanted = on;
        if (on) entry.focus({ preventScroll: true });
        else { entry.value = ""; entry.blur(); }
    };
    ['touchend', 'mouseup'].forEach(function(type) {
        Module.canvas.addEventListener(type, function() {
            if (Module.lumoTextWanted && document.activeElement !== entry) entry.focus({ preventScroll: true });
        });
    });
});
// A file for the player: a download of the bytes under the name.
EM_JS(void, JsSaveFile, (const char* name, const char* data, int size), {
    var blob = new Blob([HEAPU8.slice(data, data + size)], { type: 'application/octet-stream' });
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    setTimeout(function() { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
});
// The file picker; the picked file's bytes go to lumo_file_picked (nothing for a file larger than a
// replay can be, which the game then refuses as it refuses any bad file).
EM_JS(void, JsPickFile, (), {
    var input = document.createElement('input');
    input.type = 'file';
    input.accept = '.lvr';
    input.style.display = 'none';
    document.body.appendChild(input);
    input.addEventListener('change', function() {
        var file = input.files && input.files[0];
        input.remove();
        if (!file) return;
        if (file.size > 33554432) { _lumo_file_picked(0, 0); return; }
        file.arrayBuffer().then(function(buffer) {
            var bytes = new Uint8Array(buffer);
            var p = _malloc(bytes.length + 1);
            HEAPU8.set(bytes, p);
            _lumo_file_picked(p, bytes.length);
            _free(p);
        });
    });
    input.click();
});
EM_JS(void, JsWantText, (bool on), {
    if (Module.lumoWantText) Module.lumoWantText(on);
});

EM_BOOL Frame(double nowMs, void*) {
    State& s = S();
    if (!s.started) {
        // The saved files come back from IndexedDB asynchronously; the game starts after them.
        if (!WebStorage::Ready()) return EM_TRUE;
        s.started = true;
        s.lastTime = nowMs;
        if (s.onStart) s.onStart();
        TellPage("started");
    }
    // The page is called at the display's pace; at 60 frames a second a faster display draws about
    // every other call (a target of 0 draws them all).
    const int fps = Application::TargetFrameRate();
    if (fps > 0 && s.frames > 0 && nowMs - s.lastTime < 1000.0 / fps - 2.0) return EM_TRUE;
    Input::BeginFrame();
    TextInput::BeginFrame();
    FileExchange::Deliver();
    if (!s.typed.empty()) TextInput::FeedText(s.typed);
    s.typed.clear();
    Feed(s.queue);
    if (TextInput::Wanted() != s.textWanted) {
        s.textWanted = TextInput::Wanted();
        JsWantText(s.textWanted);
    }

    if (Application::QuitRequested()) {
        Stop();
        return EM_FALSE;
    }
    FitCanvas();
    if (!s.work.empty() && !s.work.front()()) s.work.pop_front();
    WebAudio::Pump();
    // A hidden tab gets no frames; the first one back counts as at most a third of a second.
    const float dt = std::clamp(static_cast<float>((nowMs - s.lastTime) / 1000.0), 0.0f, MaxFrameSeconds);
    // The page sees only the display's pace: the interval after a drawn frame is its cost.
    if (s.lastDrawn) Application::ReportFrameCost({static_cast<float>((nowMs - s.lastTime) / 1000.0), true});
    s.lastTime = nowMs;
    if (s.config.onFrameRendered) Graphics::Invalidate();
    Application::Frame(dt);
    ++s.frames;
    s.lastDrawn = Graphics::LastFrameStats().drawn;
    if (s.frames == 1) TellPage("first-frame");
    if (s.config.onFrameRendered) s.config.onFrameRendered(s.frames);
    if (s.config.afterFrame) s.config.afterFrame();
    if (Application::QuitRequested()) {
        Stop();
        return EM_FALSE;
    }
    return EM_TRUE;
}

}  // namespace

// A question by name to the game: fn takes the name as UTF-8 and answers UTF-8 text it keeps.
EM_JS(void, JsInstallAsk, (), {
    Module.lumoAsk = Module.lumoAsk || function(fn, name) {
        var n = lengthBytesUTF8(name) + 1;
        var p = _malloc(n);
        stringToUTF8(name, p, n);
        var r = UTF8ToString(fn(p));
        _free(p);
        return r;
    };
});

EM_JS(void, JsInstallLocator, (), {
    Module.lumoLocate = function(name) {
        var r = Module.lumoAsk(_lumo_locate, name);
        return r ? r.split(' ').map(Number) : null;
    };
});

// The world's render scale now, for the page's tests and measurements.
EM_JS(void, JsInstallWorldScale, (), {
    Module.lumoWorldScale = function() { return _lumo_world_scale(); };
});

void SetLocator(std::function<std::optional<Vec2>(const std::string&)> locate) {
    S().locate = std::move(locate);
    JsInstallAsk();
    JsInstallLocator();
}

EM_JS(void, JsInstallTextReader, (), {
    Module.lumoText = function(name) { return Module.lumoAsk(_lumo_text, name); };
});

void SetTextReader(std::function<std::string(const std::string&)> read) {
    S().readText = std::move(read);
    JsInstallAsk();
    JsInstallTextReader();
}

EM_JS(char*, JsPageParameter, (const char* name), {
    var v = new URLSearchParams(location.search).get(UTF8ToString(name)) || "";
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});

std::string PageParameter(const std::string& name) {
    char* v = JsPageParameter(name.c_str());
    std::string out = v ? v : "";
    std::free(v);
    return out;
}

void TellPage(const std::string& what) { JsTellPage(what.c_str()); }

void RunOverFrames(std::function<bool()> step) {
    if (step) S().work.push_back(std::move(step));
}

int Run(const Config& config, const std::function<void()>& onStart) {
    State& s = S();
    s.config = config;
    s.onStart = onStart;
    // Phones' browsers vibrate; desktop browsers mostly have no navigator.vibrate and stay still.
    if (JsCanVibrate()) Haptics::SetBackend([](int ms) { JsVibrate(ms); });
    FileExchange::SetBackend({[](const std::string& name, const std::string& bytes) {
                                  JsSaveFile(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
                              },
                              [] { JsPickFile(); }});
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    s.gl = emscripten_webgl_create_context(Canvas(), &attrs);
    if (s.gl <= 0 || emscripten_webgl_make_context_current(s.gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        Log::Error("[App] this browser has no WebGL 2 on the canvas");
        ShowNoWebGl2();
        return 3;
    }
    FitCanvas();
    if (!Application::Init()) {
        ShowNoWebGl2();
        return 3;
    }
    Application::SetBatchMode(false);
    WebAudio::Open();
    Listen();
    JsInstallTextEntry();
    JsInstallWorldScale();
    emscripten_request_animation_frame_loop(Frame, nullptr);
    return 0;
}

}  // namespace lumo::WebHost

extern "C" EMSCRIPTEN_KEEPALIVE float lumo_world_scale() { return lumo::Graphics::WorldScale(); }

extern "C" EMSCRIPTEN_KEEPALIVE const char* lumo_locate(const char* name) {
    using namespace lumo;
    auto& s = WebHost::S();
    s.located.clear();
    if (!s.started || !s.locate || !name) return s.located.c_str();
    const std::optional<Vec2> at = s.locate(name);
    if (!at) return s.located.c_str();
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size(s.config.canvas.c_str(), &cssW, &cssH);
    const double x = at->x * cssW / std::max(1, Graphics::ScreenWidth());
    const double y = cssH - at->y * cssH / std::max(1, Graphics::ScreenHeight());
    s.located = std::to_string(x) + " " + std::to_string(y);
    return s.located.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* lumo_text(const char* name) {
    auto& s = lumo::WebHost::S();
    s.textRead = s.started && s.readText && name ? s.readText(name) : std::string();
    return s.textRead.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void lumo_file_picked(const char* data, int size) {
    lumo::FileExchange::Picked(data && size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string());
}

extern "C" EMSCRIPTEN_KEEPALIVE void lumo_text_typed(const char* text) {
    if (text) lumo::WebHost::S().typed += text;
}

extern "C" EMSCRIPTEN_KEEPALIVE void lumo_text_composition(const char* text) {
    lumo::TextInput::FeedComposition(text ? text : "");
}
