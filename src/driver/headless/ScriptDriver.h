#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

class Node;
class OffscreenContext;

// Drives a scene headless, one command per line, at a fixed 1/60 s per frame (our UI test
// harness; `lumoveldrix --headless --script FILE` and GoogleTest both use it):
//   wait SECONDS · wait-until PATH SECONDS · tap PATH · tap-at X Y · drag X0 Y0 X1 Y1 SECONDS ·
//   key back · type TEXT · shot FILE.png · expect PATH · expect-not PATH · expect-text PATH TEXT ·
//   expect-any-text PATH TEXT (one of several matches shows TEXT) ·
//   expect-row PATH LABEL VALUE (a dialog's stat row: under PATH the text LABEL, then VALUE) ·
//   expect-chips [NAME...] (the endless battle runs with the perks of exactly these chips, in order) ·
//   tree · frame-time SECONDS · autoaim on|off · restart · quit          (blank lines and lines starting with '#' are skipped)
// PATH is a slash-separated tail of an object's path and must match exactly one active object.
// A command with one argument takes the rest of the line; where a command takes more, an argument
// with spaces is written in double quotes. X and Y are canvas units from the canvas's bottom left.
// wait-until steps frames until PATH exists and fails after SECONDS of real time (answers from
// other threads arrive in real time). A failed command reports its line number and why.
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

    static constexpr float FrameSeconds = 1.0f / 60.0f;
    // frame-time lengthens the frames (fewer frames per simulated second, for long flows) up to the
    // battle's longest step.
    static constexpr float MaxFrameSeconds = 0.05f;

private:
    bool Fail(std::string why);
    Node* One(const std::string& path);
    bool Tap(float x, float y);
    OffscreenContext& ctx;
    std::ostream& out;
    std::string error;
    int line = 0;
    bool quit = false;
    float frameSeconds = FrameSeconds;
};

}  // namespace lumo
