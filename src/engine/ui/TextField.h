#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerTarget.h"
#include "shared/Event.h"

namespace lumo {

// A one-line text entry. A tap focuses it (and asks the host for text input and the on-screen
// keyboard) and puts the caret where it landed; a long press selects everything. Typed and pasted
// text replaces the selection or goes in at the caret. Keys: Left/Right move the caret (with
// Shift they extend the selection), Home/End jump, Ctrl+A selects all, Backspace and Delete
// remove the selection or one character, and the four repeat while held; Return raises onSubmit.
// A tap elsewhere or Blur ends the focus. The text is cut to characterLimit UTF-16 code units
// (0: no limit) whatever arrives, as the host's inputs count. textComponent shows the part of the text that fits its rect,
// scrolled so the caret stays in view; while focused the input method's composition shows at the
// caret and the caret blinks (on unscaled time). placeholder (optional) shows while the text is
// empty. Not interactable: taps do not focus it, and a focused field loses its focus.
// Caret and selection are byte offsets into Text(), always at character boundaries.
class TextField : public PointerTarget {
public:
    Label* textComponent = nullptr;
    Label* placeholder = nullptr;
    int characterLimit = 0;
    bool interactable = true;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onSubmit;

    const std::string& Text() const { return text; }
    // Replaces the text; the caret goes to its end.
    void SetText(std::string_view t);
    bool IsFocused() const { return Focused() == this; }
    bool IsInteractable() const;
    void Focus();
    void Blur();
    static TextField* Focused();

    size_t Caret() const { return caret; }
    size_t SelectionStart() const { return anchor < caret ? anchor : caret; }
    size_t SelectionEnd() const { return anchor < caret ? caret : anchor; }
    bool HasSelection() const { return anchor != caret; }
    // The selection from anchor to caret (both moved back to character boundaries and clamped).
    void Select(size_t anchorAt, size_t caretAt);
    void SelectAll() { Select(0, text.size()); }
    // The first byte of the text that the label shows (the field's horizontal scroll).
    size_t ScrollStart() const { return scroll; }

    unsigned Wants() const override { return Down | Up | Click; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;
    void OnTargetDestroy() override;

    // Seconds per caret blink phase.
    static constexpr float CaretBlink = 0.53f;
    // A press held this long without moving away selects everything.
    static constexpr float LongPress = 0.5f;
    // A held editing key repeats after RepeatDelay, every RepeatInterval.
    static constexpr float RepeatDelay = 0.45f;
    static constexpr float RepeatInterval = 0.05f;

private:
    void Refresh();
    void Insert(std::string_view t);
    void Edit(Key k, bool shift);
    int Presses(Key k);
    void ScrollToCaret(std::string_view shown, size_t shownCaret, float inner);
    size_t BoundaryAt(Vec2 screen);
    Image* Mark(Image*& mark, const char* name);
    std::string text;
    std::string shown;
    size_t caret = 0;
    size_t anchor = 0;
    size_t scroll = 0;
    Image* caretMark = nullptr;
    Image* selectionMark = nullptr;
    float caretTime = 0;
    Key repeatKey = Key::Unknown;
    float repeatHeld = 0;
    int repeatsDue = 0;
    bool pressing = false;
    bool longPressed = false;
    float pressHeld = 0;
};

}  // namespace lumo
