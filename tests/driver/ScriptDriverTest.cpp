/*
 * Feeds short text scripts to a ScriptDriver that works a UI sheet scene in an offscreen context,
 * then checks the result. Run turns the text into a stream, the driver carries out its commands by
 * tapping, typing and waiting on the live scene, and a failure comes back as false with a message
 * from Error. The scene and several UI services are global, so the fixture stops and rebuilds them
 * before each test. The argument splitter is tested apart, as it needs no scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "driver/headless/ScriptDriver.h"
#include "driver/UiSheetScene.h"
#include "engine/core/Asset.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/TextInput.h"
#include "ui/CoinToast.h"
#include "ui/Modal.h"
#include "ui/Ui.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerTarget.h"
#include "OffscreenSuite.h"

namespace lumo {
namespace {

class Script : public OffscreenSuite<270, 585> {
protected:
    // The base set-up comes first because it provides ctx; without a context there is no scene to
    // build. Old nodes and services must be gone before UiSheet::Build, or a dialog or toast from
    // an earlier test could still match a path.
    void SetUp() override {
        OffscreenSuite::SetUp();
        if (!ctx) return;
        Scene::DestroyAll();
        Tweens::Stop();
        Modal::Stop();
        CoinToast::Stop();
        TextInput::ResetForTests();
        Ui::Stop();
        UiSheet::Build();
        ctx->RunFrames(1);
    }
    // Each run gets a new driver, so an earlier error or quit does not carry over, while out keeps
    // collecting text. The driver outlives the call for its Error and Quit to be read, but the
    // input stream does not.
    bool Run(const std::string& text) {
        std::istringstream in(text);
        driver = std::make_unique<ScriptDriver>(*ctx, out);
        return driver->Run(in);
    }
    std::ostringstream out;
    // Declared after out, which it is constructed with, so it is destroyed before that stream.
    std::unique_ptr<ScriptDriver> driver;
};

// A command with one PATH takes the rest of its line, spaces included, while expect-text has two
// arguments and needs quotes around a name with a space.
TEST_F(Script, ADialogOpensClosesByItsButtonAndByBack) {
    EXPECT_TRUE(Run(R"(# open the settings dialog and look inside
tap Btn DIALOG
wait 0.2
expect Modal SETTINGS/Body/Close
expect-text "Toggle SOUND" "SOUND  ON"
tap Modal SETTINGS/Body/Close
expect-not Modal SETTINGS
tap Btn DIALOG
expect Modal SETTINGS
)")) << driver->Error();
    // The first dialog has left the stack and the reopened one is still on it, so exactly one
    // remains.
    EXPECT_EQ(Modal::Stack().size(), 1u);
}

TEST_F(Script, ToastsAppearAndTheTextFieldTakesTyping) {
    EXPECT_TRUE(Run(R"(tap Btn TOASTS
wait-until "[ToastHost]/SafeArea/Toast" 5
expect-text "Btn TOASTS" TOASTS
tap GiftCode
type ABC-123
expect Caret
expect-text GiftCode ABC-123
expect-not Placeholder
wait 0.2
tap-at 540 60
wait 0.6
expect-not Caret
expect-text GiftCode ABC-123
quit
tap nothing at all
)")) << driver->Error();
    // The line after quit matches no object and would fail if it ran, so a successful run also
    // shows that quit ends the script at once.
    EXPECT_TRUE(driver->Quit());
}

TEST_F(Script, AFailedCommandNamesItsLineAndWhatMatched) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wait 0.1\n\ntap Frame\n", "line 3: 'Frame' matches"},
        {"expect Nothing Here\n", "line 1: 'Nothing Here' matches 0 active objects"},
        {"expect-text Btn DIALOG DIALOG\n", "line 1: expect-text wants PATH TEXT"},
        {"expect-text \"Btn DIALOG\" NOPE\n", "line 1: 'Btn DIALOG' shows \"DIALOG\", not \"NOPE\""},
        {"expect-not Play\n", "line 1: 'Play' is there: /[Sheet]/Canvas/Screens/Sheet/SafeArea/Play"},
        {"wait soon\n", "line 1: wait wants seconds"},
        {"jump\n", "line 1: unknown command 'jump'"},
        {"wait-until Never 0.05\n", "line 1: 'Never' did not appear within 0.05 s"},
        {"expect-row Wallet COINS\n", "line 1: expect-row wants PATH LABEL VALUE"},
        {"expect-row Wallet COINS 5\n", "line 1: 'Wallet' has no row COINS"},
        {"expect-chips\n", "line 1: expect-chips: no endless run is playing"},
        {"key escape\n", "line 1: no key 'escape'; keys: back,"},
        {"key ctrl+\n", "line 1: no key 'ctrl+'"},
        {"key back soon\n", "line 1: key wants NAME [SECONDS]"},
        {"press Play\n", "line 1: press wants PATH SECONDS"},
        {"expect-field Play X\n", "line 1: 'Play' is not a text field"},
        {"tap GiftCode\ntype ABC\nexpect-field GiftCode ABD\n", "line 3: 'GiftCode' holds \"ABC\", not \"ABD\""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Run(c.script)) << c.script;
        // Searching backwards from position 0 can match only at the start, so this compares a
        // prefix. The rest of a message, such as the list of keys, may change freely.
        EXPECT_EQ(driver->Error().rfind(c.error, 0), 0u) << driver->Error();
    }
}

// Every command --help lists is one the driver knows (each fails here for its arguments or its
// scene, never as an unknown command).
TEST_F(Script, EveryCommandInTheHelpIsKnown) {
    std::istringstream help(ScriptDriver::Help());
    std::string line;
    int listed = 0;
    while (std::getline(help, line)) {
        // A command line in the help has exactly two spaces before its word. Headings have fewer
        // and continuation lines more, so both are skipped.
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;  // not a continuation
        std::istringstream words(line);
        std::string command;
        words >> command;
        ++listed;
        driver = std::make_unique<ScriptDriver>(*ctx, out);
        if (command == "quit" || command == "tree") continue;  // these take nothing and cannot fail
        // A path in no folder: even shot, which writes what it is given, cannot leave a file.
        driver->Execute(command + " /no/such/folder/thing x y z 1", 1);
        EXPECT_EQ(driver->Error().find("unknown command"), std::string::npos) << command << ": " << driver->Error();
    }
    // Guards the loop itself: if the help layout changed and no line matched, every check above
    // would be skipped and the test would pass without testing anything.
    EXPECT_GT(listed, 15);
}

TEST_F(Script, KeysEditTheTextFieldAndALongPressSelectsIt) {
    // Left puts the caret before F, shift+left selects E, and x replaces it: ABCDxF. After home,
    // delete removes A, and even a held backspace does nothing at the start of the text. From the
    // end the held key repeats until the field is empty. The long press selects NEW, so Y replaces
    // all of it.
    EXPECT_TRUE(Run(R"(tap GiftCode
type ABCDEF
key left
key shift+left
type x
expect-field GiftCode ABCDxF
key home
key delete
expect-field GiftCode BCDxF
key backspace 1.5
expect-field GiftCode BCDxF
key end
key backspace 1.5
expect-field GiftCode ""
type NEW
press GiftCode 0.8
type Y
expect-field GiftCode Y
)")) << driver->Error();
}

TEST_F(Script, TreeListsNamesInactiveMarksAndLabelTexts) {
    // Tapping the field first hides its placeholder, which gives the tree an inactive node to
    // mark.
    EXPECT_TRUE(Run("tap GiftCode\ntree\n"));
    const std::string tree = out.str();
    EXPECT_NE(tree.find("  Canvas\n"), std::string::npos);
    EXPECT_NE(tree.find("Wallet"), std::string::npos);
    EXPECT_NE(tree.find("\"1,234,567\""), std::string::npos);
    EXPECT_NE(tree.find("Placeholder  (inactive)  \"Enter a gift code\""), std::string::npos);
}

// Counts drags and remembers where the last one was, in canvas units from the bottom left.
class Pad : public PointerTarget {
public:
    unsigned Wants() const override { return Down | Drag; }
    void OnBeginDrag(const PointerEventData&) override { ++begins; }
    void OnDrag(const PointerEventData& e) override {
        ++drags;
        Canvas* c = Canvas::Of(GetNode());
        // ScreenToCanvas measures from the canvas centre, so half the size is added to move the
        // origin to the bottom left. On a canvas 1000 wide, x -500 becomes 0.
        last = c->ScreenToCanvas(e.position) + c->Size() * 0.5f;
    }
    void OnEndDrag(const PointerEventData&) override { ++ends; }
    int begins = 0, drags = 0, ends = 0;
    Vec2 last;
};

TEST_F(Script, DragMovesThePointerOverItsSecondsAndKeepsCapture) {
    Node* screens = ScriptDriver::Match("Canvas/Screens").front();
    Image* img = Ui::Img(screens, "Pad", Ui::White(), {1, 1, 1, 0.1f}, false);
    img->raycastTarget = true;
    Ui::Place(img, {0, 0}, {200, 200}, {300, 300});
    auto* pad = img->GetNode()->AddComponent<Pad>();
    // The drag starts on the pad and ends far outside it. The pad still gets the last moves and
    // the end event, which is possible only while it keeps the pointer captured.
    EXPECT_TRUE(Run("drag 200 200 900 1500 0.5\n")) << driver->Error();
    EXPECT_EQ(pad->begins, 1);
    EXPECT_EQ(pad->ends, 1);
    // A jump straight to the end would give a single drag; 25 in half a second means at least 50
    // moves a second.
    EXPECT_GE(pad->drags, 25);
    EXPECT_NEAR(pad->last.x, 900, 4);
    EXPECT_NEAR(pad->last.y, 1500, 4);
}

TEST(ScriptArguments, QuotesKeepSpacesTogether) {
    EXPECT_EQ(ScriptDriver::Arguments("\"Toggle SOUND\" OFF"), (std::vector<std::string>{"Toggle SOUND", "OFF"}));
    EXPECT_EQ(ScriptDriver::Arguments("  a   b "), (std::vector<std::string>{"a", "b"}));
    // Empty quotes must yield an empty argument rather than vanish, since expect-field uses them
    // to ask for an empty field.
    EXPECT_EQ(ScriptDriver::Arguments("\"\" x"), (std::vector<std::string>{"", "x"}));
}

}  // namespace
}  // namespace lumo
