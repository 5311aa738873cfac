/*
 * Interprets a line-based script that plays the running program as a user would and checks what it
 * shows. Run hands each line to Execute, which picks the command, works through the helpers and
 * returns false on a failure, with the reason kept in error; the first failure ends the run.
 * Objects are found by path in the live scene tree, and their places on screen are worked out from
 * the canvas layout. Pointer, key and text input is fed from inside Step, frame by frame, so
 * commands that just look see the scene as the last step left it.
 */
#include "driver/headless/ScriptDriver.h"

#include <cstdlib>
#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>

#include "app/App.h"
#include "app/screens/GameScreen.h"
#include "battle/EndlessChips.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Matrix4.h"
#include "engine/gfx/SdfFont.h"
#include "engine/gfx/Graphics.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextInput.h"
#include "view/battle/BattleView.h"

namespace lumo {
namespace {

// Carriage returns go too, because getline leaves one at the end of each line of a script with
// Windows line ends. The result points into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Empty parts are skipped, so "/Home//Play/" gives Home and Play, and "" or "/" gives nothing. The
// parts are views into path, which has to outlive them.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Goes depth first with chain holding the names from the root down to n, and takes n when the end
// of the chain equals tail. Home/Play matches Canvas/Home/Play but not Home/Box/Play, since no
// level may be skipped. An inactive node ends the descent, so nothing below it can match.
void Walk(Node* n, std::vector<Node*>& chain, const std::vector<std::string_view>& tail, std::vector<Node*>& out) {
    if (n->IsDestroyed() || !n->ActiveSelf()) return;
    chain.push_back(n);
    // Also keeps the unsigned subtraction below from wrapping round.
    if (chain.size() >= tail.size()) {
        bool ok = true;
        for (size_t i = 0; i < tail.size() && ok; ++i)
            ok = chain[chain.size() - tail.size() + i]->Name() == tail[i];
        if (ok) out.push_back(n);
    }
    for (int i = 0; i < n->ChildCount(); ++i) Walk(n->Child(i), chain, tail, out);
    chain.pop_back();
}

// Looks at n itself before its children, in child order, and does not ask whether a node is
// active. The expect commands use it so that a path may name a button and still reach the caption
// inside.
Label* FirstLabel(Node* n) {
    if (auto* l = n->GetComponent<Label>()) return l;
    for (int i = 0; i < n->ChildCount(); ++i)
        if (Label* l = FirstLabel(n->Child(i))) return l;
    return nullptr;
}

// Unlike Walk this goes on into inactive nodes. The mark shows a node's own switch, so an active
// child of an inactive parent is printed without one.
void Print(std::ostream& out, const Node* n, int depth) {
    if (n->IsDestroyed()) return;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << n->Name();
    if (!n->ActiveSelf()) out << "  (inactive)";
    if (const auto* l = n->GetComponent<Label>()) out << "  \"" << l->text << "\"";
    out << '\n';
    for (int i = 0; i < n->ChildCount(); ++i) Print(out, n->Child(i), depth + 1);
}

// The canvas taps are measured on: the game's camera canvas (the first camera-space one).
Canvas* MainCanvas() {
    Canvas* any = nullptr;
    for (Canvas* c : Canvas::All()) {
        if (c->renderMode == CanvasRenderMode::ScreenSpaceCamera) return c;
        // Without a camera-space canvas the last one in the list is used; with no canvas at all
        // the result is null.
        any = c;
    }
    return any;
}

// The whole string has to be a number: "1.5s" fails because parsing stops before the end. strtof
// also accepts "inf" and "nan", which isfinite turns down. v is overwritten even when the result
// is false.
bool ParseFloat(const std::string& s, float& v) {
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(v);
}

// The perks that differ from a run without chips, as "name value" pairs.
std::string Describe(const Perks& p) {
    // Fields are compared through pointers to members, so a new perk has to be added to one of
    // these tables to be named in the message of expect-chips.
    static constexpr std::pair<const char*, float Perks::*> floats[] = {
        {"dmgMul", &Perks::dmgMul},           {"fireMul", &Perks::fireMul},   {"chargeMul", &Perks::chargeMul},
        {"laserMul", &Perks::laserMul},       {"bombMul", &Perks::bombMul},   {"contactMul", &Perks::contactMul},
        {"overdriveAdd", &Perks::overdriveAdd}, {"comboAdd", &Perks::comboAdd}};
    static constexpr std::pair<const char*, int Perks::*> ints[] = {
        {"chainsAdd", &Perks::chainsAdd},   {"missileAdd", &Perks::missileAdd}, {"pierceAdd", &Perks::pierceAdd},
        {"shardCoins", &Perks::shardCoins}, {"healEvery", &Perks::healEvery}};
    const Perks& none = Perks::None();
    std::ostringstream s;
    for (const auto& [name, f] : floats)
        if (p.*f != none.*f) s << (s.tellp() > 0 ? ", " : "") << name << ' ' << p.*f;
    for (const auto& [name, f] : ints)
        if (p.*f != none.*f) s << (s.tellp() > 0 ? ", " : "") << name << ' ' << p.*f;
    return s.tellp() > 0 ? s.str() : "no perks";
}

const Chip* ChipNamed(const std::string& name) {
    for (const Chip& c : Endless::Chips)
        if (c.name == name) return &c;
    return nullptr;
}

// Takes the frame index so that it can be handed to RunUntil directly. Step calls it as well, so
// text input starts a frame the same way on both paths.
void BeginFrame(int) { TextInput::BeginFrame(); }

constexpr const char* KeyNames = "back, return, backspace, delete, left, right, home, end, a..z, with ctrl+ or shift+";

// "back", "shift+left", "ctrl+a": the keys to hold together, modifiers first.
std::optional<std::vector<Key>> KeysNamed(std::string_view name) {
    static const std::pair<std::string_view, Key> named[] = {
        {"back", Key::Escape}, {"return", Key::Return}, {"backspace", Key::Backspace}, {"delete", Key::Delete},
        {"left", Key::Left},   {"right", Key::Right},   {"home", Key::Home},           {"end", Key::End}};
    std::vector<Key> keys;
    // Strips modifiers in the order written, so "ctrl+shift+left" gives Ctrl, Shift, Left. A
    // modifier with nothing after it matches no key, and the result is empty.
    for (;;) {
        if (name.starts_with("ctrl+")) keys.push_back(Key::Ctrl), name.remove_prefix(5);
        else if (name.starts_with("shift+")) keys.push_back(Key::Shift), name.remove_prefix(6);
        else break;
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        // Needs Key::A to Key::Z to be consecutive: 'c' becomes A + 2.
        keys.push_back(static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a')));
        return keys;
    }
    for (const auto& [n, k] : named)
        if (n == name) {
            keys.push_back(k);
            return keys;
        }
    return std::nullopt;
}

}  // namespace

ScriptDriver::ScriptDriver(OffscreenContext& context, std::ostream& o) : ctx(context), out(o) {}

// Splits on spaces and tabs, with double quotes holding an argument together: Home/Play "JACK IN"
// 2 gives three arguments. A quote counts just at the start of an argument, there is no escape for
// one inside, and a missing closing quote takes the rest of the text. An empty pair gives an empty
// argument, which lets a command expect an empty text.
std::vector<std::string> ScriptDriver::Arguments(std::string_view text) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        std::string a;
        if (text[i] == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') a += text[i++];
            ++i;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') a += text[i++];
        }
        args.push_back(std::move(a));
    }
    return args;
}

std::vector<Node*> ScriptDriver::Match(std::string_view path) {
    std::vector<Node*> out;
    const auto tail = Split(path);
    if (tail.empty()) return out;
    std::vector<Node*> chain;
    for (const auto& r : Scene::Roots()) Walk(r.get(), chain, tail, out);
    return out;
}

// Built from the leaf upwards by putting each parent's name in front. Split skips the leading
// slash, so a printed path can be used in a script as long as no name in it contains a slash.
std::string ScriptDriver::PathOf(const Node* n) {
    std::string p;
    for (; n; n = n->Parent()) p = "/" + n->Name() + p;
    return p;
}

void ScriptDriver::PrintTree(std::ostream& o) {
    for (const auto& r : Scene::Roots()) Print(o, r.get(), 0);
}

// Returns false so that a command can end with "return Fail(...)". Execute clears the message
// before each line.
bool ScriptDriver::Fail(std::string why) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
}

// None and several are both failures, as acting on the first of several would depend on the order
// of the tree. The message lists up to eight of the matches, and callers that get null need not
// report again.
Node* ScriptDriver::One(const std::string& path) {
    const auto found = Match(path);
    if (found.size() == 1) return found.front();
    std::string why = "'" + path + "' matches " + std::to_string(found.size()) + " active objects";
    for (size_t i = 0; i < found.size() && i < 8; ++i) why += (i ? ", " : ": ") + PathOf(found[i]);
    Fail(why);
    return nullptr;
}

// BeginFrame comes before feed, so text fed in a frame falls after that frame's start. feed may be
// empty, as it is for a plain wait.
void ScriptDriver::Step(int frames, const std::function<void(int)>& feed) {
    ctx.RunFrames(frames, frameSeconds, [&](int i) {
        BeginFrame(i);
        if (feed) feed(i);
    });
}

// True when one of the matches shows exactly this text. No match gives false, so expect-no-text
// passes when the path is not there at all.
bool ScriptDriver::Showing(const std::string& path, const std::string& text) {
    for (Node* n : Match(path))
        if (const Label* l = FirstLabel(n); l && l->text == text) return true;
    return false;
}

// Where a label's text is drawn, in the main canvas's space (origin at its centre), its node's
// scale included: the laid-out text placed in its rect by its alignment.
lumo::Rect ScriptDriver::DrawnBox(Label& l) {
    Canvas* on = Canvas::Of(l.GetNode());
    // The rect read below may be out of date until the canvas has been laid out again.
    if (on) on->UpdateLayout();
    const TextLayout& layout = l.CurrentLayout();
    const lumo::Rect r = RectOf(l.GetNode())->GetRect();
    const float innerW = r.width - l.margins.left - l.margins.right;
    const float innerH = r.height - l.margins.top - l.margins.bottom;
    // The alignment values run through a grid of three by three, left to right and from the top
    // row down: value 5 gives column 2 and row 1, right and middle.
    const int col = static_cast<int>(l.alignment) % 3, row = static_cast<int>(l.alignment) / 3;
    // The free space is not clamped at zero, so a text larger than its box is measured where it
    // really lands: 140 wide in an inner width of 100, centred, starts 20 left of the margin edge
    // and ends 20 past the other. expect-on-screen depends on seeing that overhang.
    const float x0 = r.x + l.margins.left + (col == 0 ? 0 : col == 1 ? (innerW - layout.Width()) / 2 : innerW - layout.Width());
    const float y0 = r.y + l.margins.bottom + (row == 2 ? 0 : row == 1 ? (innerH - layout.Height()) / 2 : innerH - layout.Height());
    const Matrix4& toWorld = l.GetNode()->WorldMatrix();
    const Matrix4 toCanvas = on ? on->GetNode()->WorldMatrix().Inverse() : Matrix4{};
    const Vec3 a = toCanvas.MultiplyPoint(toWorld.MultiplyPoint({x0, y0, 0}));
    // Italic glyphs lean right by the shear at their tops.
    const float lean = l.italic ? SdfFont::ItalicShear * layout.Ascent() : 0.0f;
    const Vec3 b = toCanvas.MultiplyPoint(toWorld.MultiplyPoint({x0 + layout.Width() + lean, y0 + layout.Height(), 0}));
    // A mirrored scale can swap the two corners, so min and abs keep the box's origin at its lower
    // left and its size positive.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Goes from the rect's middle in the node's own space to world, to canvas and then to screen
// pixels. The rect need not start at 0: x -50 and width 200 has its middle at 50. When the result
// is empty the error is already set.
std::optional<Vec2> ScriptDriver::ScreenCentre(const std::string& path) {
    Node* n = One(path);
    if (!n) return std::nullopt;
    RectTransform* rt = RectOf(n);
    Canvas* on = Canvas::Of(n);
    if (!rt || !on) {
        Fail("'" + path + "' is not on a canvas");
        return std::nullopt;
    }
    on->UpdateLayout();
    const lumo::Rect r = rt->GetRect();
    const Vec3 world = n->WorldMatrix().MultiplyPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
    const Vec3 local = on->GetNode()->WorldMatrix().Inverse().MultiplyPoint(world);
    return on->CanvasToScreen({local.x, local.y});
}

// Press and release go into two frames, so the program sees the pointer down for a frame before it
// comes up. The result is true so that callers can chain it after finding the point.
bool ScriptDriver::Tap(float x, float y) {
    const Vec2 p{x, y};
    Step(2, [p](int i) { Input::FeedPointer({1, i == 0 ? PointerPhase::Down : PointerPhase::Up, p}); });
    return true;
}

// Nothing ties this text to Execute, so a new or changed command has to be written in both.
const char* ScriptDriver::Help() {
    return "script commands (one a line; blank lines and lines starting with # are skipped):\n"
           "  wait SECONDS                 step the game for SECONDS at 1/60 s a frame\n"
           "  wait-until PATH SECONDS      step until PATH exists; fails after SECONDS of real time\n"
           "  wait-until-text PATH TEXT SECONDS  step until one of the objects matching PATH shows TEXT\n"
           "  tap PATH                     press and release at the middle of PATH\n"
           "  press PATH SECONDS           press at the middle of PATH, hold for SECONDS, release\n"
           "  tap-at X Y                   press and release at X Y (canvas units from the bottom left)\n"
           "  drag X0 Y0 X1 Y1 SECONDS     press at X0 Y0, move to X1 Y1 over SECONDS, release\n"
           "  key NAME [SECONDS]           press a key (held for SECONDS): back (Escape), return, backspace,\n"
           "                               delete, left, right, home, end, a..z; ctrl+ and shift+ hold a modifier\n"
           "  type TEXT                    type TEXT into the focused text field\n"
           "  shot FILE.png                save the frame as a PNG\n"
           "  expect PATH                  PATH is there (exactly one object)\n"
           "  expect-not PATH              PATH is not there\n"
           "  expect-text PATH TEXT        PATH's first label shows TEXT\n"
           "  expect-any-text PATH TEXT    one of the objects matching PATH shows TEXT\n"
           "  expect-field PATH TEXT       the text field PATH holds TEXT (all of it, shown or scrolled away)\n"
           "  expect-fits PATH             PATH's first label fits its box\n"
           "  expect-no-text PATH TEXT     none of the objects matching PATH shows TEXT\n"
           "  expect-apart PATH TEXT...    the texts shown under PATH are drawn where none covers another\n"
           "  expect-on-screen PATH [SECONDS]  PATH's first label is drawn inside the screen, scale included\n"
           "                               (every frame for SECONDS while it is there)\n"
           "  expect-row PATH LABEL VALUE  a dialog's stat row under PATH: the text LABEL, then VALUE\n"
           "  expect-chips [NAME...]       the endless battle runs with the perks of exactly these chips\n"
           "  focus lost|back              the window loses its focus (or the page is hidden), or gets it back\n"
           "  tree                         print the object tree with label texts\n"
           "  frame-time SECONDS           frame length from 1/60 to 0.05 s (fewer frames for long flows)\n"
           "  autoaim on|off               the game screen's battle aims itself, or not\n"
           "  restart                      shut the game down and open it again on the same save\n"
           "  quit                         stop here, passed\n"
           "PATH is a slash-separated tail of an object's path (\"Home/Play\") and must match one active\n"
           "object; an argument with spaces is written in double quotes (a command with one argument\n"
           "takes the rest of the line).\n";
}

// Commands with a single argument use rest as it stands, so "tap Home/Btn LONG TOAST" needs no
// quotes, and quotes written there would become part of the path. The others use the split args.
// Blank lines and comments count as passed.
bool ScriptDriver::Execute(std::string_view raw, int lineNumber) {
    line = lineNumber;
    error.clear();
    const std::string_view text = Trim(raw);
    if (text.empty() || text.front() == '#') return true;
    const size_t sp = text.find_first_of(" \t");
    const std::string cmd(text.substr(0, sp));
    const std::string rest(sp == std::string_view::npos ? std::string_view{} : Trim(text.substr(sp)));
    const auto args = Arguments(rest);
    // Rounds to the nearest frame: 0.5 s is 30 frames at 1/60 and 10 at 0.05, and less than half a
    // frame is none. The clamp matters for drag, which does not check the sign of its seconds.
    auto frames = [this](float seconds) { return std::max(0, static_cast<int>(std::lround(seconds / frameSeconds))); };
    // Looked up for each line, since a command such as restart can replace the scene and its
    // canvases.
    Canvas* canvas = MainCanvas();

    if (cmd == "wait") {
        float s = 0;
        if (!ParseFloat(rest, s) || s < 0) return Fail("wait wants seconds, not '" + rest + "'");
        Step(frames(s));
        return true;
    }
    if (cmd == "wait-until") {
        float s = 0;
        if (args.size() != 2 || !ParseFloat(args[1], s) || s < 0) return Fail("wait-until wants PATH SECONDS");
        const std::string& path = args[0];
        // RunUntil runs its frames without Step, so BeginFrame has to be passed along here.
        if (!ctx.RunUntil([&path] { return !Match(path).empty(); }, s, frameSeconds, BeginFrame))
            return Fail("'" + path + "' did not appear within " + args[1] + " s");
        return true;
    }
    if (cmd == "tap") {
        const std::optional<Vec2> at = ScreenCentre(rest);
        return at && Tap(at->x, at->y);
    }
    if (cmd == "tap-at" || cmd == "drag") {
        const size_t want = cmd == "tap-at" ? 2 : 5;
        std::vector<float> v(want);
        if (args.size() != want) return Fail(cmd + (want == 2 ? " wants X Y" : " wants X0 Y0 X1 Y1 SECONDS"));
        for (size_t i = 0; i < want; ++i)
            if (!ParseFloat(args[i], v[i])) return Fail("'" + args[i] + "' is not a number");
        if (!canvas) return Fail("no canvas to measure on");
        canvas->UpdateLayout();
        const Vec2 size = canvas->Size();
        // Scripts count from the bottom left, the canvas from its centre: on a canvas 1080 wide, X
        // 100 becomes 100 - 540 = -440.
        auto toScreen = [&](float x, float y) { return canvas->CanvasToScreen({x - size.x / 2, y - size.y / 2}); };
        if (cmd == "tap-at") {
            const Vec2 p = toScreen(v[0], v[1]);
            return Tap(p.x, p.y);
        }
        const Vec2 a = toScreen(v[0], v[1]), b = toScreen(v[2], v[3]);
        const int n = std::max(1, frames(v[4]));
        // Frame 0 presses, frames 1 to n move and frame n + 1 releases. t reaches exactly 1 at
        // frame n, so the pointer is at the end point before it comes up. At 1/60, a drag of 0.1 s
        // has n = 6 and takes 8 frames.
        Step(n + 2, [&](int i) {
            if (i == 0) {
                Input::FeedPointer({1, PointerPhase::Down, a});
            } else if (i <= n) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                Input::FeedPointer({1, PointerPhase::Move, a + (b - a) * t});
            } else {
                Input::FeedPointer({1, PointerPhase::Up, b});
            }
        });
        return true;
    }
    if (cmd == "key") {
        float hold = 0;
        if (args.empty() || args.size() > 2 || (args.size() == 2 && (!ParseFloat(args[1], hold) || hold < 0)))
            return Fail("key wants NAME [SECONDS]");
        const std::optional<std::vector<Key>> keys = KeysNamed(args[0]);
        if (!keys) return Fail("no key '" + args[0] + "'; keys: " + KeyNames);
        // Modifiers go down first and come up last, as fingers do.
        const int held = std::max(1, frames(hold));
        Step(held + 1, [&](int i) {
            for (Key k : *keys)
                if (i == 0 || i == held) Input::FeedKey(k, i == 0);
        });
        return true;
    }
    if (cmd == "press") {
        float s = 0;
        if (args.size() != 2 || !ParseFloat(args[1], s) || s < 0) return Fail("press wants PATH SECONDS");
        const std::optional<Vec2> at = ScreenCentre(args[0]);
        if (!at) return false;
        const int held = std::max(1, frames(s));
        Step(held + 1, [&](int i) {
            if (i == 0 || i == held) Input::FeedPointer({1, i == 0 ? PointerPhase::Down : PointerPhase::Up, *at});
        });
        return true;
    }
    if (cmd == "expect-field") {
        if (args.size() != 2) return Fail("expect-field wants PATH TEXT (quote what has spaces)");
        Node* n = One(args[0]);
        if (!n) return false;
        const TextField* f = n->GetComponent<TextField>();
        if (!f) return Fail("'" + args[0] + "' is not a text field");
        if (f->Text() != args[1]) return Fail("'" + args[0] + "' holds \"" + f->Text() + "\", not \"" + args[1] + "\"");
        return true;
    }
    if (cmd == "expect-fits") {
        Node* n = One(rest);
        if (!n) return false;
        Label* l = FirstLabel(n);
        if (!l) return Fail("'" + rest + "' has no label");
        const TextLayout& layout = l->CurrentLayout();
        // A label without word wrap that still came out on several lines fails too, even if the
        // box has room for them.
        if (!layout.Fits() || (layout.Lines().size() > 1 && !l->wordWrap))
            return Fail("'" + rest + "' does not fit its box: \"" + l->text + "\" is " + std::to_string(layout.Width()) +
                        " x " + std::to_string(layout.Height()) + " in " + std::to_string(RectOf(l->GetNode())->GetRect().width) +
                        " x " + std::to_string(RectOf(l->GetNode())->GetRect().height));
        return true;
    }
    if (cmd == "type") {
        const std::string typed = rest;
        Step(1, [&](int) { TextInput::FeedText(typed); });
        return true;
    }
    if (cmd == "shot") {
        if (rest.empty()) return Fail("shot wants a file name");
        if (!ctx.WritePng(rest)) return Fail("cannot write " + rest);
        return true;
    }
    if (cmd == "expect") return One(rest) != nullptr;
    if (cmd == "expect-not") {
        // Match passes over inactive objects, so one that exists but is switched off counts as not
        // there.
        const auto found = Match(rest);
        if (found.empty()) return true;
        return Fail("'" + rest + "' is there: " + PathOf(found.front()));
    }
    if (cmd == "expect-text") {
        if (args.size() != 2) return Fail("expect-text wants PATH TEXT (quote what has spaces)");
        Node* n = One(args[0]);
        if (!n) return false;
        Label* l = FirstLabel(n);
        if (!l) return Fail("'" + args[0] + "' has no label");
        if (l->text != args[1]) return Fail("'" + args[0] + "' shows \"" + l->text + "\", not \"" + args[1] + "\"");
        return true;
    }
    if (cmd == "wait-until-text") {
        float s = 0;
        if (args.size() != 3 || !ParseFloat(args[2], s) || s < 0) return Fail("wait-until-text wants PATH TEXT SECONDS");
        const auto start = std::chrono::steady_clock::now();
        // The text is checked before the clock, so one already showing passes without a step, even
        // with 0 seconds. The limit is real time and not stepped time, so a slow machine gets
        // through fewer frames before it runs out.
        while (!Showing(args[0], args[1])) {
            const std::chrono::duration<float> spent = std::chrono::steady_clock::now() - start;
            if (spent.count() > s) return Fail("no '" + args[0] + "' showed \"" + args[1] + "\" within " + args[2] + " s");
            Step(1);
        }
        return true;
    }
    if (cmd == "expect-no-text") {
        if (args.size() != 2) return Fail("expect-no-text wants PATH TEXT (quote what has spaces)");
        if (Showing(args[0], args[1])) return Fail("a '" + args[0] + "' shows \"" + args[1] + "\"");
        return true;
    }
    if (cmd == "expect-apart") {
        if (args.size() < 3) return Fail("expect-apart wants PATH TEXT TEXT...");
        std::vector<std::pair<std::string, lumo::Rect>> boxes;
        for (size_t i = 1; i < args.size(); ++i) {
            // The search goes on after a hit, so when several objects show the same text the last
            // in tree order is measured.
            const Label* l = nullptr;
            for (Node* n : Match(args[0]))
                if (const Label* f = FirstLabel(n); f && f->text == args[i]) l = f;
            if (!l) return Fail("no '" + args[0] + "' shows \"" + args[i] + "\"");
            boxes.emplace_back(args[i], DrawnBox(*const_cast<Label*>(l)));
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const lumo::Rect &a = boxes[i].second, &b = boxes[j].second;
                // The comparisons are strict, so boxes that just touch are apart: one from 0 to
                // 100 and another starting at 100 pass.
                if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
                    return Fail("\"" + boxes[i].first + "\" and \"" + boxes[j].first + "\" overlap");
            }
        return true;
    }
    if (cmd == "expect-on-screen") {
        float s = 0;
        if (args.empty() || args.size() > 2 || (args.size() == 2 && (!ParseFloat(args[1], s) || s < 0)))
            return Fail("expect-on-screen wants PATH [SECONDS]");
        if (!canvas) return Fail("no canvas to measure on");
        // Every frame over SECONDS (at least this one), while PATH is there.
        for (int frame = 0, last = frames(s); frame <= last; ++frame) {
            if (frame > 0) Step(1);
            const auto found = Match(args[0]);
            // In the first frame the path has to match one object, and One writes the message if
            // it does not. Later frames without a single match are passed over, so something that
            // goes away by itself, such as a toast, may be followed past its end.
            if (found.size() != 1) {
                if (frame == 0) return One(args[0]) != nullptr;
                continue;
            }
            Label* l = FirstLabel(found.front());
            if (!l) return Fail("'" + args[0] + "' has no label");
            const lumo::Rect box = DrawnBox(*l);
            const Vec2 size = canvas->Size();
            if (box.x < -size.x / 2 || box.y < -size.y / 2 || box.x + box.width > size.x / 2 || box.y + box.height > size.y / 2)
                return Fail("'" + args[0] + "' (\"" + l->text + "\") runs off the screen: " +
                            std::to_string(box.x + size.x / 2) + ".." + std::to_string(box.x + box.width + size.x / 2) +
                            " of 0.." + std::to_string(size.x));
        }
        return true;
    }
    if (cmd == "focus") {
        if (rest != "lost" && rest != "back") return Fail("focus wants lost or back, not '" + rest + "'");
        // As a host reports the window losing focus or the page being hidden, and coming back.
        Application::Paused()(rest == "lost");
        Step(1);
        return true;
    }
    if (cmd == "expect-any-text") {
        if (args.size() != 2) return Fail("expect-any-text wants PATH TEXT (quote what has spaces)");
        const auto found = Match(args[0]);
        if (found.empty()) return Fail("'" + args[0] + "' is not there");
        for (Node* n : found) {
            const Label* l = FirstLabel(n);
            if (l && l->text == args[1]) return true;
        }
        return Fail("no '" + args[0] + "' shows \"" + args[1] + "\"");
    }
    if (cmd == "expect-row") {
        if (args.size() != 3) return Fail("expect-row wants PATH LABEL VALUE (quote what has spaces)");
        Node* n = One(args[0]);
        if (!n) return false;
        // A row is two neighbouring children. The label has to be on the child itself, while the
        // value may sit deeper in the next one. The first child with the text LABEL decides, so a
        // second row of that name is not looked at.
        for (int i = 0; i + 1 < n->ChildCount(); ++i) {
            const Label* l = n->Child(i)->GetComponent<Label>();
            if (!l || l->text != args[1]) continue;
            const Label* v = FirstLabel(n->Child(i + 1));
            const std::string shown = v ? v->text : "no text";
            if (shown != args[2])
                return Fail("'" + args[0] + "' row " + args[1] + " shows \"" + shown + "\", not \"" + args[2] + "\"");
            return true;
        }
        return Fail("'" + args[0] + "' has no row " + args[1]);
    }
    if (cmd == "expect-chips") {
        auto* game = App::I ? dynamic_cast<GameScreen*>(App::I->Current) : nullptr;
        if (!game || !game->B() || !game->Endless()) return Fail("expect-chips: no endless run is playing");
        Perks want;
        for (const std::string& name : args) {
            const Chip* chip = ChipNamed(name);
            if (!chip) return Fail("expect-chips: there is no chip \"" + name + "\"");
            // Each chip is tried alone first. One that changes no perk would make the comparison
            // below pass whether or not the battle had it, so naming it is an error.
            Perks alone;
            chip->apply(alone);
            if (alone == Perks::None())
                return Fail("expect-chips: \"" + name + "\" acts on the battle once and leaves no perk to check");
            // The effects add up in want, so a name given twice is applied twice. With no names
            // want stays as constructed, and the battle has to run without perks.
            chip->apply(want);
        }
        const Perks& has = *game->B()->perks;
        if (!(has == want))
            return Fail("the battle of " + game->Label() + " runs with " + Describe(has) + ", not " + Describe(want));
        return true;
    }
    if (cmd == "tree") {
        PrintTree(out);
        return true;
    }
    if (cmd == "quit") {
        // Just sets the flag; Run tests it before reading the next line.
        quit = true;
        return true;
    }
    if (cmd == "autoaim") {
        if (rest != "on" && rest != "off") return Fail("autoaim wants on or off, not '" + rest + "'");
        if (App::I) App::I->SetAutoAim(rest == "on");
        return true;
    }
    if (cmd == "frame-time") {
        float s = 0;
        if (!ParseFloat(rest, s) || s < FrameSeconds || s > MaxFrameSeconds)
            return Fail("frame-time wants seconds from 1/60 to 0.05, not '" + rest + "'");
        // Holds for the lines that follow: "wait 1" then runs 60 frames at 1/60 but 20 at 0.05.
        frameSeconds = s;
        out << "frame time " << s << " s, world scale " << (App::I ? App::I->WorldScaleReport() : std::to_string(Graphics::WorldScale()))
            << '\n';
        return true;
    }
    if (cmd == "restart") {
        // The callback is set by whoever launched the game; the widget sheet runs without one.
        if (!onRestart) return Fail("restart: this scene cannot be restarted");
        onRestart();
        Step(1);
        return true;
    }
    return Fail("unknown command '" + cmd + "'");
}

// Line numbers count blank and comment lines, so they agree with an editor. The end of the script,
// the quit command and the game's own quit all return true; false means that Error tells which
// line failed and why.
bool ScriptDriver::Run(std::istream& script) {
    std::string l;
    int n = 0;
    while (!quit && std::getline(script, l)) {
        if (!Execute(l, ++n)) return false;
        // The game's own quit (the quit dialog) ends the run as it ends the window's loop.
        if (Application::QuitRequested()) {
            out << "the game quit at line " << n << '\n';
            quit = true;
        }
    }
    return true;
}

}  // namespace lumo
