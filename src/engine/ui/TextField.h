#pragma once
#include <string>
#include <string_view>

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerTarget.h"
#include "shared/Event.h"

namespace lumo {

// A one-line text entry: a tap focuses it (and asks the host for text input and the on-screen
// keyboard); typed and pasted text is inserted at the end, Backspace removes the last character,
// Return raises onSubmit; a tap elsewhere or Blur ends the focus. The text is cut to
// characterLimit UTF-16 code units (0: no limit) whatever arrives, as the host's inputs count. While focused, the input method's
// composition shows after the text and a caret blinks (on unscaled time). textComponent shows the
// text, placeholder (optional) shows while the text is empty. Not interactable: taps do not
// focus it, and a focused field loses its focus.
class TextField : public PointerTarget {
public:
    Label* textComponent = nullptr;
    Label* placeholder = nullptr;
    int characterLimit = 0;
    bool interactable = true;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onSubmit;

    const std::string& Text() const { return text; }
    void SetText(std::string_view t);
    bool IsFocused() const { return Focused() == this; }
    bool IsInteractable() const;
    void Focus();
    void Blur();
    static TextField* Focused();

    unsigned Wants() const override { return Down | Click; }
    void OnPointerClick(const PointerEventData&) override;
    void Update() override;
    void OnDisable() override;
    void OnTargetDestroy() override;

    // Seconds per caret blink phase.
    static constexpr float CaretBlink = 0.53f;

private:
    void Refresh();
    void Insert(std::string_view t);
    std::string text;
    std::string shown;
    Image* caret = nullptr;
    float caretTime = 0;
};

}  // namespace lumo
