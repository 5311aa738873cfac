#pragma once
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Rect.h"
#include "shared/Vec2.h"

namespace lumo {

class Label;
class Node;
class OffscreenContext;

// Drives a scene headless, one command per line, at a fixed 1/60 s per frame (our UI test
// harness; `lumoveldrix --headless --script FILE` and GoogleTest both use it). The commands are
// listed in Help, which `lumoveldrix --help` prints. A failed command reports its line number and why.
class ScriptDriver {
public:
    // out receives `tree` listings and failures.
    ScriptDriver(OffscreenContext& context, std::ostream& out);

    // `autoaim` turns the game screen's auto-aim on or off (as --autoaim does at start).
    // `restart`: shuts the scene down and builds it again in the same process (the game: on the
    // same data folder, so a script can check what survives). Without it `restart` fails.
    std::function<void()> onRestart;

    // Runs every line; true when all passed (or `quit` came first, or the game asked to quit).
    bool Run(std::istream& script);
    // One line (lineNumber for messages); false on failure, with the reason in Error().
    bool Execute(std::string_view line, int lineNumber);
    bool Quit() const { return quit; }
    const std::string& Error() const { return error; }

    // Steps n frames, feeding input through feed(i) before frame i.
    void Step(int frames, const std::function<void(int)>& feed = {});
    // Every active object whose path ends with the tail `path`.
    static std::vector<Node*> Match(std::string_view path);
    static std::string PathOf(const Node* n);
    // The object tree: names, inactive marks and label texts.
    static void PrintTree(std::ostream& out);
    // Splits arguments at white space, keeping double-quoted runs together.
    static std::vector<std::string> Arguments(std::string_view text);

    // The script commands, one or two lines each, as --help and the README show them.
    static const char* Help();

    static constexpr float FrameSeconds = 1.0f / 60.0f;
    // frame-time lengthens the frames (fewer frames per simulated second, for long flows) up to the
    // battle's longest step.
    static constexpr float MaxFrameSeconds = 0.05f;

private:
    bool Fail(std::string why);
    Node* One(const std::string& path);
    bool Tap(float x, float y);
    // The screen point at the middle of PATH's rect; fails (and says why) when there is none.
    std::optional<Vec2> ScreenCentre(const std::string& path);
    // One of the active objects matching path shows text.
    static bool Showing(const std::string& path, const std::string& text);
    static lumo::Rect DrawnBox(Label& label);
    OffscreenContext& ctx;
    std::ostream& out;
    std::string error;
    int line = 0;
    bool quit = false;
    float frameSeconds = FrameSeconds;
};

}  // namespace lumo
