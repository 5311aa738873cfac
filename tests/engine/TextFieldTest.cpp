/*
 * Drives a TextField through fed keys, typed text and pointer events, then reads back its text,
 * caret, selection and scroll start, and what its label shows. The fixture taps the field to focus
 * it, because the tests type straight away. Press() and Release() each run one frame and Hold()
 * runs many; none of them lets go of a key by itself, so a key stays down across frames until
 * Release() feeds its key-up. Carets, selections and scroll starts are byte offsets into UTF-8
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/SdfFont.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextLayout.h"
#include "UiFixture.h"

namespace lumo {
namespace {

// A focused 600 x 100 field (text inset 30 on each side, left-aligned, 48 units) in a clean scene.
class TextFieldTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Image* bg = Picture(nullptr, "Field", {}, {600, 100});
        field = bg->GetNode()->AddComponent<TextField>();
        RectTransform* textRt = Box(bg->GetNode(), "Text", {}, {540, 100});
        label = textRt->GetNode()->AddComponent<Label>();
        label->fontSize = 48;
        label->alignment = TextAnchor::MiddleLeft;
        field->textComponent = label;
        // Press and release go in separate frames to make a tap. The assert is fatal, so no test
        // body runs with an unfocused field.
        Frame();
        Frame({{0, PointerPhase::Down, Screen({0, 0})}});
        Frame({{0, PointerPhase::Up, Screen({0, 0})}});
        ASSERT_TRUE(field->IsFocused());
    }
    // One frame with these keys going down (and staying held until Release) and text typed.
    void Press(std::initializer_list<Key> keys, const std::string& typed = "") {
        // The fixture's Frame() is not used here, because its next call would feed the key-up for
        // the keys it was given. These keys are not put in held, so they stay down.
        Input::BeginFrame();
        TextInput::BeginFrame();
        for (Key k : keys) Input::FeedKey(k, true);
        if (!typed.empty()) TextInput::FeedText(typed);
        Step();
        TextInput::BeginFrame();  // typed once, not again in the fixture's next Frame()
    }
    void Release(std::initializer_list<Key> keys) {
        Input::BeginFrame();
        TextInput::BeginFrame();
        for (Key k : keys) Input::FeedKey(k, false);
        Step();
    }
    void Hold(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.5 s is 30 frames. No key or pointer event is
        // fed, so whatever is down stays down for the whole time.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
            Input::BeginFrame();
            TextInput::BeginFrame();
            Step();
        }
    }
    static void Step() {
        Time::Advance(1.0f / 60);
        Scene::Update();
        Graphics::RenderFrame();
    }
    // Uses the label's own font and rendered size, so the result can be compared with the width of
    // the text box.
    float Width(const std::string& s) const {
        return TextLayout::PenAdvance(*label->Font(), s, 0, s.size(), label->RenderedSize(), 0);
    }
    TextField* field = nullptr;
    Label* label = nullptr;
};

// Keys on a field holding "ABCDEF" with the caret at the end; each step is pressed and released.
struct EditCase {
    const char* name;
    std::vector<std::vector<Key>> steps;  // keys held together in one step (modifiers first)
    std::string typed;                    // typed after the steps
    std::string text;
    // Without a selection all three are equal. With one, start <= end and the caret sits at the
    // end that moved: 4, 4, 6 after Shift+Left twice, but 2, 0, 2 after Shift+Right twice from
    // Home.
    size_t caret, selectionStart, selectionEnd;
};
// GoogleTest finds this by argument type and prints the case's name in failures instead of the
// struct's raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone, since TextFieldTest already derives from
// ::testing::Test.
class TextFieldEditing : public TextFieldTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TextFieldEditing, KeysMoveSelectAndEdit) {
    const EditCase& c = GetParam();
    Press({}, "ABCDEF");
    Release({});
    for (const auto& keys : c.steps) {
        // Keys of a step go down one per frame in list order, so a modifier is already held when
        // the key after it arrives. They all come up in one later frame.
        for (Key k : keys) {
            Input::BeginFrame();
            Input::FeedKey(k, true);
            Step();
        }
        Input::BeginFrame();
        for (Key k : keys) Input::FeedKey(k, false);
        Step();
    }
    // By now every key has been released, so in CtrlAThenType the "Q" arrives without Ctrl held.
    if (!c.typed.empty()) Press({}, c.typed);
    EXPECT_EQ(field->Text(), c.text);
    EXPECT_EQ(field->Caret(), c.caret);
    EXPECT_EQ(field->SelectionStart(), c.selectionStart);
    EXPECT_EQ(field->SelectionEnd(), c.selectionEnd);
}

// Each case starts with the caret at 6. In LeftTwiceThenType it goes to 4, and "x" lands between D
// and E, leaving it at 5. In TypingReplacesTheSelection the selection is 4 to 6, so "z" takes the
// place of "EF".
INSTANTIATE_TEST_SUITE_P(
    Keys, TextFieldEditing,
    ::testing::Values(
        EditCase{"LeftTwiceThenType", {{Key::Left}, {Key::Left}}, "x", "ABCDxEF", 5, 5, 5},
        EditCase{"HomeThenType", {{Key::Home}}, "x", "xABCDEF", 1, 1, 1},
        EditCase{"HomeThenDelete", {{Key::Home}, {Key::Delete}}, "", "BCDEF", 0, 0, 0},
        EditCase{"BackspaceInTheMiddle", {{Key::Left}, {Key::Backspace}}, "", "ABCDF", 4, 4, 4},
        EditCase{"ShiftLeftSelects", {{Key::Shift, Key::Left}, {Key::Shift, Key::Left}}, "", "ABCDEF", 4, 4, 6},
        EditCase{"TypingReplacesTheSelection", {{Key::Shift, Key::Left}, {Key::Shift, Key::Left}}, "z", "ABCDz", 5, 5, 5},
        EditCase{"BackspaceRemovesTheSelection", {{Key::Shift, Key::Home}, {Key::Backspace}}, "", "", 0, 0, 0},
        EditCase{"CtrlASelectsAll", {{Key::Ctrl, Key::A}}, "", "ABCDEF", 6, 0, 6},
        EditCase{"CtrlAThenType", {{Key::Ctrl, Key::A}}, "Q", "Q", 1, 1, 1},
        EditCase{"LeftCollapsesTheSelectionToItsStart", {{Key::Ctrl, Key::A}, {Key::Left}}, "", "ABCDEF", 0, 0, 0},
        EditCase{"RightCollapsesTheSelectionToItsEnd", {{Key::Home}, {Key::Shift, Key::Right}, {Key::Right}}, "", "ABCDEF", 1, 1, 1},
        EditCase{"ShiftRightFromHome", {{Key::Home}, {Key::Shift, Key::Right}, {Key::Shift, Key::Right}}, "", "ABCDEF", 2, 0, 2},
        EditCase{"RightAtTheEndStays", {{Key::Right}}, "", "ABCDEF", 6, 6, 6},
        EditCase{"BackspaceAtTheStartDoesNothing", {{Key::Home}, {Key::Backspace}}, "", "ABCDEF", 0, 0, 0}));

TEST_F(TextFieldTest, CaretMovesOverWholeCharacters) {
    Press({}, "a\xC3\xA9\xE2\x82\xAC");  // a, e acute (2 bytes), euro sign (3 bytes)
    Press({Key::Left});
    Release({Key::Left});
    // The characters start at bytes 0, 1 and 3, and the text ends at 6, so one Left goes from 6 to
    // 3. Backspace then removes both bytes of the e acute, and the euro sign starts at 1.
    EXPECT_EQ(field->Caret(), 3u);
    Press({Key::Backspace});
    Release({Key::Backspace});
    EXPECT_EQ(field->Text(), "a\xE2\x82\xAC");
    field->Select(2, 2);  // inside the euro sign: moved back to its start
    EXPECT_EQ(field->Caret(), 1u);
}

TEST_F(TextFieldTest, HeldBackspaceRepeatsAfterItsDelay) {
    Press({}, std::string(60, 'W'));
    Press({Key::Backspace});
    EXPECT_EQ(field->Text().size(), 59u);
    Hold(TextField::RepeatDelay - 0.05f);
    EXPECT_EQ(field->Text().size(), 59u) << "repeats before the delay";
    // Ten intervals past the delay should remove about ten more letters, 59 - 10 = 49. The range
    // down to 47 allows for repeats falling on whole 1/60 s frames.
    Hold(0.05f + TextField::RepeatInterval * 10);
    const size_t left = field->Text().size();
    EXPECT_GE(left, 47u);
    EXPECT_LE(left, 49u);
    Release({Key::Backspace});
    Hold(0.5f);
    EXPECT_EQ(field->Text().size(), left) << "goes on after the key is released";
}

TEST_F(TextFieldTest, LongTextIsClippedAndScrollsToKeepTheCaretInView) {
    const std::string code(100, 'W');
    Press({}, code);
    const float inner = 540;
    // The label receives just the visible slice, while the field keeps all 100 letters.
    EXPECT_LT(label->text.size(), code.size());
    EXPECT_LE(Width(label->text), inner);
    EXPECT_GT(field->ScrollStart(), 0u);
    EXPECT_EQ(field->ScrollStart() + label->text.size(), code.size()) << "the end, where the caret is, shows";
    Press({Key::Home});
    EXPECT_EQ(field->ScrollStart(), 0u);
    EXPECT_LE(Width(label->text), inner);
    // Blurred, the field shows the code's start.
    Press({Key::End});
    field->Blur();
    // Read with no frame in between, so the return to the start has to show as soon as Blur() is
    // done.
    EXPECT_EQ(field->ScrollStart(), 0u);
    EXPECT_LE(Width(label->text), inner);
}

TEST_F(TextFieldTest, DeletingAtTheEndBringsEarlierTextBackIntoView) {
    Press({}, std::string(100, 'W'));
    const size_t scrolled = field->ScrollStart();
    // Each deletion is a full press and release, so key repeat plays no part. All letters are
    // equally wide, so ten removed at the end make room for exactly ten more at the front.
    for (int i = 0; i < 10; ++i) {
        Press({Key::Backspace});
        Release({Key::Backspace});
    }
    EXPECT_EQ(field->ScrollStart(), scrolled - 10) << "the box stays full";
}

TEST_F(TextFieldTest, ALimitCutsTheInsertionNotTheTextAfterTheCaret) {
    field->characterLimit = 8;
    Press({}, "ABCDEF");
    Press({Key::Home});
    // Six letters are there and the limit is 8, so two of the six typed digits fit. They go in at
    // the caret, and no letter is pushed off the end.
    Press({}, "123456");
    EXPECT_EQ(field->Text(), "12ABCDEF");
    EXPECT_EQ(field->Caret(), 2u);
}

TEST_F(TextFieldTest, ATapPutsTheCaretWhereItLandsAndALongPressSelectsAll) {
    Press({}, "ABCDEF");
    field->Blur();
    // The tap lands just after the third letter: the text starts at the box's left edge (-270).
    const float x = -270 + Width("ABC");
    Frame({{0, PointerPhase::Down, Screen({x, 0})}});
    Frame({{0, PointerPhase::Up, Screen({x, 0})}});
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(field->Caret(), 3u);
    EXPECT_FALSE(field->HasSelection());
    Frame({{0, PointerPhase::Down, Screen({x, 0})}});
    // Hold() feeds no pointer event, so the finger stays down in place until the long press is
    // due. The release that follows must not turn the selection back into a plain caret.
    Hold(TextField::LongPress + 0.05f);
    Frame({{0, PointerPhase::Up, Screen({x, 0})}});
    EXPECT_EQ(field->SelectionStart(), 0u);
    EXPECT_EQ(field->SelectionEnd(), 6u);
    Press({}, "Z");
    EXPECT_EQ(field->Text(), "Z");
}

}  // namespace
}  // namespace lumo
