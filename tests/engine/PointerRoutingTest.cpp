/*
 * Sends scripted pointer events through whole UI frames and checks which objects receive them and
 * in what order. Recorder components append "name:event" to one shared log, so a single comparison
 * covers both the choice of target and the sequence. The cases cover stacking, blocking, bubbling,
 * dragging, several fingers and destruction in the middle of a press. The last tests use the same
 * routing to click buttons and focus a text field, then feed it typed text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/TextField.h"
#include "UiFixture.h"

namespace lumo {
namespace {

// Records every pointer event it receives, tagged with its object's name.
class Recorder : public PointerTarget {
public:
    // wants is a mask of PointerTarget flags that Wants reports to the router. The log is borrowed
    // and must outlive the component.
    Recorder(std::vector<std::string>* log, unsigned wants) : out(log), kinds(wants) {}
    unsigned Wants() const override { return kinds; }
    void OnPointerDown(const PointerEventData&) override { Note("down"); }
    void OnPointerUp(const PointerEventData&) override { Note("up"); }
    void OnPointerClick(const PointerEventData&) override { Note("click"); }
    void OnBeginDrag(const PointerEventData&) override { Note("begin"); }
    void OnDrag(const PointerEventData&) override { Note("drag"); }
    void OnEndDrag(const PointerEventData&) override { Note("end"); }

private:
    void Note(const char* what) { out->push_back(GetNode()->Name() + ":" + what); }
    std::vector<std::string>* out;
    unsigned kinds;
};

// Builds pictures that record their events and turns canvas points into screen events. Objects
// made later lie on top of earlier ones, so the order of creation in a test decides what covers
// what.
class PointerRouting : public UiFixture {
protected:
    Image* Target(const char* name, Vec2 pos, Vec2 size, unsigned wants) {
        Image* img = Picture(nullptr, name, pos, size);
        img->GetNode()->AddComponent<Recorder>(&log, wants);
        return img;
    }
    // Press and release come in separate frames, as a real tap would, and carry the same pointer
    // id so they belong together.
    void Tap(Vec2 canvasPoint, int id = 0) {
        Frame({{id, PointerPhase::Down, Screen(canvasPoint)}});
        Frame({{id, PointerPhase::Up, Screen(canvasPoint)}});
    }
    static constexpr unsigned Press = PointerTarget::Down | PointerTarget::Up | PointerTarget::Click;
    std::vector<std::string> log;
};

TEST_F(PointerRouting, TheTopmostGraphicWins) {
    Target("Under", {0, 0}, {400, 400}, Press);
    Target("Over", {100, 0}, {200, 200}, Press);
    // Over spans x from 0 to 200 and Under from -200 to 200, so 150 lies in both while -150 hits
    // only Under.
    Tap({150, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"Over:down", "Over:up", "Over:click"}));
    log.clear();
    Tap({-150, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"Under:down", "Under:up", "Under:click"}));
}

TEST_F(PointerRouting, AGraphicWithoutHandlersSwallowsThePress) {
    Target("Button", {0, 0}, {200, 200}, Press);
    // Dim is created last and covers the button, but has no pointer target. It must still stop the
    // press and not pass it on to what lies beneath.
    Image* dim = Picture(nullptr, "Dim", {}, {1080, 1920});
    Tap({0, 0});
    EXPECT_TRUE(log.empty());
    // Not catching input, it lets the press through.
    dim->raycastTarget = false;
    Tap({0, 0});
    // Three entries are the down, up and click of one complete tap.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(PointerRouting, AGroupThatDoesNotBlockLetsThePressThrough) {
    Target("Button", {0, 0}, {200, 200}, Press);
    Image* overlay = Picture(nullptr, "Toast", {}, {600, 600});
    overlay->GetNode()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap({0, 0});
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(PointerRouting, EventsBubbleToTheNearestAncestorThatWantsThem) {
    Image* parent = Target("Plate", {0, 0}, {300, 300}, Press);
    // Label is the topmost hit but wants nothing, so the events climb to its parent Plate.
    Picture(parent->GetNode(), "Label", {}, {100, 100});
    Tap({0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"Plate:down", "Plate:up", "Plate:click"}));
}

TEST_F(PointerRouting, ReleasingOutsideGivesUpWithoutClick) {
    Target("Button", {0, 0}, {200, 200}, Press);
    Frame({{0, PointerPhase::Down, Screen({0, 0})}});
    // The release lies outside the button's 200 by 200 area. The button still gets its up, so it
    // can leave the pressed state, but no click.
    Frame({{0, PointerPhase::Up, Screen({400, 400})}});
    EXPECT_EQ(log, (std::vector<std::string>{"Button:down", "Button:up"}));
}

TEST_F(PointerRouting, ADragIsCapturedByItsTargetWhereverThePointerGoes) {
    Target("Pad", {0, 0}, {200, 200}, PointerTarget::Down | PointerTarget::Up | PointerTarget::Drag);
    Target("Other", {300, 0}, {200, 200}, Press);
    Frame({{1, PointerPhase::Down, Screen({0, 0})}});
    Frame({{1, PointerPhase::Move, Screen({5, 0})}});  // under the threshold
    // This move passes the drag threshold, so it yields both begin and the first drag. The pointer
    // is now over Other, which must hear nothing, since Pad owns the pointer until it lifts; end
    // then comes before up.
    Frame({{1, PointerPhase::Move, Screen({300, 0})}});
    Frame({{1, PointerPhase::Move, Screen({320, 10})}});
    Frame({{1, PointerPhase::Up, Screen({320, 10})}});
    EXPECT_EQ(log, (std::vector<std::string>{"Pad:down", "Pad:begin", "Pad:drag", "Pad:drag", "Pad:end", "Pad:up"}));
}

TEST_F(PointerRouting, TheFirstFingerWinsUntilItLifts) {
    Target("A", {-300, 0}, {200, 200}, Press);
    Target("B", {300, 0}, {200, 200}, Press);
    // Both fingers land in the same frame, and the first in the list takes the press. Finger 2 is
    // ignored until finger 1 lifts, so its earlier release leaves no entry either.
    Frame({{1, PointerPhase::Down, Screen({-300, 0})}, {2, PointerPhase::Down, Screen({300, 0})}});
    Frame({{2, PointerPhase::Up, Screen({300, 0})}, {1, PointerPhase::Up, Screen({-300, 0})}});
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
    log.clear();
    Tap({300, 0}, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"B:down", "B:up", "B:click"}));
}

TEST_F(PointerRouting, ATargetDestroyedMidPressIsForgotten) {
    Image* a = Target("A", {0, 0}, {200, 200}, Press);
    Frame({{0, PointerPhase::Down, Screen({0, 0})}});
    Scene::Destroy(a->GetNode());
    // The empty frame carries out the destruction while the press is still open, so the release
    // that follows must not reach the dead target.
    Frame();
    Frame({{0, PointerPhase::Up, Screen({0, 0})}});
    EXPECT_EQ(log, (std::vector<std::string>{"A:down"}));
}

TEST_F(PointerRouting, ButtonsClickOnlyWhileInteractable) {
    Image* img = Picture(nullptr, "Btn", {}, {200, 100});
    auto* b = img->GetNode()->AddComponent<Button>();
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    Tap({0, 0});
    b->interactable = false;
    Tap({0, 0});
    b->interactable = true;
    // The button itself is enabled again here, so only the group's flag can block the third tap.
    // Of three taps just the first one counts.
    img->GetNode()->AddComponent<CanvasGroup>()->interactable = false;
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRouting, TextFieldTakesTypingUpToItsLimitWhileFocused) {
    Image* bg = Picture(nullptr, "Field", {}, {600, 100});
    auto* field = bg->GetNode()->AddComponent<TextField>();
    RectTransform* textRt = Box(bg->GetNode(), "Text", {}, {600, 100});
    field->textComponent = textRt->GetNode()->AddComponent<Label>();
    field->characterLimit = 5;
    // Text that arrives while no field has focus must be lost, not kept for the next field that
    // gets it.
    TextInput::FeedText("ignored");
    Frame();
    EXPECT_EQ(field->Text(), "");
    Tap({0, 0});
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(TextInput::Wanted());
    TextInput::BeginFrame();
    TextInput::FeedText("ab\ncd\xC3\xA9xyz");  // a pasted line break is dropped
    Frame();
    // Without the line break the input is a, b, c, d, é, x, y, z; the limit of five keeps
    // everything up to é.
    EXPECT_EQ(field->Text(), "abcd\xC3\xA9");
    TextInput::BeginFrame();
    Frame({}, {Key::Backspace});
    // Backspace removes the whole é, which is two bytes in UTF-8, and not just its last byte.
    EXPECT_EQ(field->Text(), "abcd");
    TextInput::FeedComposition("k");
    Frame();
    // Text still being composed shows in the label after the entered text. It is not part of the
    // value: once focus is lost, the label falls back to "abcd".
    EXPECT_EQ(field->textComponent->text, "abcdk");
    // The point lies well outside the field, whose height is 100, so the tap takes the focus away.
    Tap({0, 500});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(TextInput::Wanted());
    EXPECT_EQ(field->textComponent->text, "abcd");
}

// The cap counts UTF-16 code units, as the host's input and the gift-code service count: a
// character outside the basic plane counts two and is never cut in half.
TEST_F(PointerRouting, TextFieldCapsInUtf16Units) {
    struct Case {
        std::string typed;
        std::string kept;
    };
    const std::string gift = "\xF0\x9F\x8E\x81";  // one character, two units
    const Case cases[] = {
        {"abcd", "abcd"},
        {"abcde", "abcd"},
        {"ab" + gift + "c", "ab" + gift},
        {"abc" + gift, "abc"},
        {gift + gift + gift, gift + gift},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    Image* bg = Picture(nullptr, "Field", {}, {600, 100});
    auto* field = bg->GetNode()->AddComponent<TextField>();
    // With a limit of 4, "ab" plus the gift is 2 + 2 units and fits, so the "c" is dropped. "abc"
    // plus the gift would be 5, so the gift goes as a whole and three units remain.
    field->characterLimit = 4;
    for (const Case& c : cases) {
        // Clearing first makes each case start from an empty field, whatever the one before it
        // left.
        field->SetText("");
        field->SetText(c.typed);
        EXPECT_EQ(field->Text(), c.kept) << c.typed;
    }
}

}  // namespace
}  // namespace lumo
