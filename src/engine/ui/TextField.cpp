/*
 * Holds one line of UTF-8 text with a caret and an anchor as byte offsets, and redraws the label,
 * caret and selection from them in Refresh. While the field has focus, Update feeds typed text to
 * Insert and held keys to Edit; both change the text through SetText, which applies the limit and
 * raises the change event. Pointer events and a long press lead to Focus, then to a new selection.
 * The file-level focused pointer is shared by all fields, so Focus and Blur must keep it in step
 * with TextInput's wanted state.
 */
#include "engine/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextInput.h"
#include "shared/Utf8.h"

namespace lumo {
namespace {
// At most one field has the focus. OnDisable and OnTargetDestroy both call Blur, so this does not
// go on pointing at a field that is gone.
TextField* focused = nullptr;
constexpr float CaretWidth = 4;
constexpr Key EditingKeys[] = {Key::Backspace, Key::Delete, Key::Left, Key::Right, Key::Home, Key::End};

size_t NextStart(std::string_view s, size_t i) {
    if (i >= s.size()) return s.size();
    Utf8::Next(s, i);
    return i;
}

// A byte offset moved back to the start of the character it falls in.
size_t Boundary(std::string_view s, size_t i) {
    // Continuation bytes have the form 10xxxxxx, so the loop steps back over them: offset 1 in a
    // two-byte character becomes 0. The end of the text is a valid boundary and stays.
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}
}  // namespace

TextField* TextField::Focused() { return focused; }

bool TextField::IsInteractable() const { return interactable && IsLive() && CanvasGroup::Of(GetNode()).interactable; }

void TextField::SetText(std::string_view t) {
    std::string next(t);
    // The limit counts UTF-16 units but resize takes bytes. With a limit of 3, a letter and an
    // emoji fit: 1 + 2 units, 1 + 4 bytes.
    if (characterLimit > 0 && Utf8::Utf16Length(next) > static_cast<size_t>(characterLimit))
        next.resize(Utf8::PrefixBytesUtf16(next, static_cast<size_t>(characterLimit)));
    // The offsets move even when the text is unchanged, and before the event, so a listener does
    // not see them past the end of a shorter text.
    caret = anchor = next.size();
    if (next != text) {
        text = std::move(next);
        onValueChanged(text);
    }
    Refresh();
}

void TextField::Select(size_t anchorAt, size_t caretAt) {
    anchor = Boundary(text, anchorAt);
    caret = Boundary(text, caretAt);
    caretTime = 0;
    Refresh();
}

void TextField::Insert(std::string_view t) {
    std::string add;
    for (size_t i = 0; i < t.size();) {
        const uint32_t cp = Utf8::Next(t, i);
        // One line: line breaks and other control characters of a paste are dropped.
        if (cp < 0x20 || cp == 0x7F) continue;
        Utf8::Append(add, cp);
    }
    const size_t from = SelectionStart(), to = SelectionEnd();
    // An empty t still deletes the selection, which is how Edit removes characters; with no
    // selection either there is nothing to do.
    if (add.empty() && from == to) return;
    // What does not fit the limit is dropped from the insertion, never from the text after it.
    if (characterLimit > 0) {
        // Selected text is about to go, so its units are free again: limit 10, 9 units of text and
        // 2 selected leave kept = 7 and room = 3.
        const size_t kept = Utf8::Utf16Length(text) - Utf8::Utf16Length(std::string_view(text).substr(from, to - from));
        // Compared before subtracting because size_t would wrap if the text is already over the
        // limit, as when characterLimit was lowered later.
        const size_t room = static_cast<size_t>(characterLimit) > kept ? static_cast<size_t>(characterLimit) - kept : 0;
        add.resize(Utf8::PrefixBytesUtf16(add, room));
    }
    const std::string next = text.substr(0, from) + add + text.substr(to);
    const size_t at = from + add.size();
    SetText(next);
    // SetText left the caret at the end, so it is put back after the insertion. The length is read
    // again because a listener may have shortened the text.
    caret = anchor = std::min(at, text.size());
    caretTime = 0;
    Refresh();
}

void TextField::Edit(Key k, bool shift) {
    // This view is stale once Insert replaces the string, so it must not be used after that call.
    const std::string_view t = text;
    if (k == Key::Backspace || k == Key::Delete) {
        // Without a selection, the anchor moves over one character to make one, and Insert then
        // deletes it. At either end of the text nothing gets selected and nothing happens.
        if (!HasSelection()) {
            if (k == Key::Backspace && caret > 0) anchor = Utf8::PreviousStart(t, caret);
            if (k == Key::Delete && caret < t.size()) anchor = NextStart(t, caret);
        }
        if (HasSelection()) Insert({});
        return;
    }
    size_t to = caret;
    if (k == Key::Home) to = 0;
    if (k == Key::End) to = t.size();
    // Without Shift, a selection collapses to its edge instead of moving the caret by one: with 2
    // to 5 selected, Left gives 2 and Right gives 5.
    if (k == Key::Left) to = !shift && HasSelection() ? SelectionStart() : caret > 0 ? Utf8::PreviousStart(t, caret) : 0;
    if (k == Key::Right) to = !shift && HasSelection() ? SelectionEnd() : NextStart(t, caret);
    Select(shift ? anchor : to, to);
}

// How often k acts this frame: once when pressed, then by the repeat while it stays held.
int TextField::Presses(Key k) {
    // The latest key pressed takes over the repeat, so an older key still held stops repeating.
    if (Input::GetKeyDown(k)) {
        repeatKey = k;
        repeatHeld = 0;
        return 1;
    }
    return k == repeatKey ? repeatsDue : 0;
}

void TextField::Focus() {
    if (!IsInteractable()) return;
    // The old field must blur before SetWanted(true) below, since its Blur turns the wanted state
    // off.
    if (focused && focused != this) focused->Blur();
    // Only a newly focused field moves its caret to the end; focusing again keeps the selection.
    if (focused != this) caret = anchor = text.size();
    focused = this;
    caretTime = 0;
    TextInput::SetWanted(true);
    Refresh();
}

void TextField::Blur() {
    // Without this check, disabling some other field would switch off text input for the focused
    // one.
    if (focused != this) return;
    focused = nullptr;
    anchor = caret;
    repeatKey = Key::Unknown;
    TextInput::SetWanted(false);
    TextInput::FeedComposition({});
    Refresh();
}

void TextField::OnPointerDown(const PointerEventData&) {
    pressing = true;
    longPressed = false;
    pressHeld = 0;
}

void TextField::OnPointerUp(const PointerEventData&) { pressing = false; }

void TextField::OnPointerClick(const PointerEventData& e) {
    // The click that ends a long press would otherwise replace the full selection with a caret.
    if (longPressed) return;
    Focus();
    if (!IsFocused()) return;
    // This comes after Focus because BoundaryAt measures from scroll, which Focus has just
    // refreshed.
    const size_t at = BoundaryAt(e.position);
    Select(at, at);
}

void TextField::OnDisable() {
    pressing = false;
    Blur();
}

void TextField::OnTargetDestroy() { Blur(); }

void TextField::Update() {
    const float dt = Time::UnscaledDeltaTime();
    if (pressing && !longPressed) {
        pressHeld += dt;
        // Checked before the long press, so a pointer already released cannot trigger it, whether
        // or not OnPointerUp has arrived.
        if (!Input::PointerHeld()) {
            pressing = false;
        } else if (pressHeld >= LongPress && IsInteractable()) {
            longPressed = true;
            Focus();
            SelectAll();
        }
    }
    if (!IsFocused()) return;
    if (!IsInteractable()) {
        Blur();
        return;
    }
    repeatsDue = 0;
    if (repeatKey != Key::Unknown && Input::GetKey(repeatKey) && !Input::GetKeyDown(repeatKey)) {
        // Gives the total repeats due after a hold time; the difference across the frame is what
        // to run now. Going from 0.44 s to 0.56 s gives 0, then 1 + 2, so a slow frame runs three
        // repeats.
        const auto fired = [](float held) {
            return held < RepeatDelay ? 0 : 1 + static_cast<int>((held - RepeatDelay) / RepeatInterval);
        };
        const int before = fired(repeatHeld);
        repeatHeld += dt;
        repeatsDue = fired(repeatHeld) - before;
    } else if (repeatKey != Key::Unknown && !Input::GetKey(repeatKey)) {
        repeatKey = Key::Unknown;
    }
    // Typed text goes in before the keys act, so a Backspace in the same frame removes its last
    // character.
    if (!TextInput::Typed().empty()) Insert(TextInput::Typed());
    const bool shift = Input::GetKey(Key::Shift);
    if (Input::GetKey(Key::Ctrl) && Input::GetKeyDown(Key::A)) SelectAll();
    for (Key k : EditingKeys)
        for (int n = Presses(k); n > 0; --n) Edit(k, shift);
    if (Input::GetKeyDown(Key::Return)) onSubmit(text);
    caretTime += dt;
    // Runs each focused frame because the blink and the composition change without any call to
    // this field.
    Refresh();
}

void TextField::ScrollToCaret(std::string_view s, size_t at, float inner) {
    const SdfFont& font = *textComponent->Font();
    const float size = textComponent->RenderedSize(), spacing = textComponent->characterSpacing / 100;
    const auto width = [&](size_t b, size_t e) { return TextLayout::PenAdvance(font, s, b, e, size, spacing); };
    // Three caret widths stay free so that a caret at the end of the line is still inside the box.
    const float room = inner - CaretWidth * 3;
    // Pulls the view back to a caret left of it. The loops then do the rest: with room 100 and
    // characters 10 wide, a caret at 30 scrolls to 20, and shortening the text to 25 brings it
    // back to 15.
    scroll = std::min(Boundary(s, scroll), at);
    while (scroll < at && width(scroll, at) > room) scroll = NextStart(s, scroll);
    // Deleting near the end pulls earlier text back into view rather than leave the box half empty.
    while (scroll > 0 && width(Utf8::PreviousStart(s, scroll), s.size()) <= room) scroll = Utf8::PreviousStart(s, scroll);
}

// The character boundary nearest to a screen point, along the shown line.
size_t TextField::BoundaryAt(Vec2 screen) {
    if (!textComponent) return text.size();
    const Canvas* canvas = Canvas::Of(textComponent->GetNode());
    RectTransform* host = RectOf(textComponent->GetNode());
    if (!canvas || !host) return text.size();
    const Vec2 c = canvas->ScreenToCanvas(screen);
    // The point goes from canvas space through world space into the label's own space, whose
    // origin is the pivot; that is why x0 below includes r.x.
    const Vec3 world = canvas->GetNode()->WorldMatrix().MultiplyPoint({c.x, c.y, 0});
    const Vec3 local = textComponent->GetNode()->WorldMatrix().Inverse().MultiplyPoint(world);
    const lumo::Rect r = host->GetRect();
    const SdfFont& font = *textComponent->Font();
    const float size = textComponent->RenderedSize(), spacing = textComponent->characterSpacing / 100;
    const float inner = r.width - textComponent->margins.left - textComponent->margins.right;
    size_t end = scroll;
    while (end < text.size() && TextLayout::PenAdvance(font, text, scroll, NextStart(text, end), size, spacing) <= inner)
        end = NextStart(text, end);
    const float lineWidth = TextLayout::PenAdvance(font, text, scroll, end, size, spacing);
    // The remainder picks the column: 0 is left, 1 centred, and 2 right.
    const int col = static_cast<int>(textComponent->alignment) % 3;
    const float x0 = r.x + textComponent->margins.left + (col == 0 ? 0 : col == 1 ? (inner - lineWidth) / 2 : inner - lineWidth);
    const float x = local.x - x0;
    size_t best = scroll;
    // Starts with the gap to the line's left edge. With characters 10 wide, x = 14 has gaps 14, 4
    // and 6, so the caret goes after the first one. A tie keeps the earlier boundary.
    float bestGap = std::abs(x);
    for (size_t i = scroll; i < end;) {
        i = NextStart(text, i);
        const float gap = std::abs(TextLayout::PenAdvance(font, text, scroll, i, size, spacing) - x);
        if (gap < bestGap) best = i, bestGap = gap;
    }
    return best;
}

// Created on first use as a child of the label; mark is a reference so that the field's own
// pointer is filled in.
Image* TextField::Mark(Image*& mark, const char* name) {
    if (mark) return mark;
    Node* n = Node::Create(name, textComponent->GetNode());
    n->SetLayer(textComponent->GetNode()->Layer());
    auto* rt = n->AddComponent<RectTransform>();
    // Anchored to the label's left edge at mid-height, so an anchored x is the distance from that
    // edge, as xAt returns it.
    rt->SetAnchors({0, 0.5f}, {0, 0.5f});
    rt->SetPivot({0, 0.5f});
    mark = n->AddComponent<Image>();
    mark->raycastTarget = false;
    return mark;
}

void TextField::Refresh() {
    const bool on = IsFocused();
    const std::string_view composition = on ? TextInput::Composition() : std::string_view{};
    // From here on, offsets refer to line, which has the composition inserted, and not to text.
    const std::string line = text.substr(0, caret) + std::string(composition) + text.substr(caret);
    const size_t lineCaret = caret + composition.size();
    if (placeholder) placeholder->GetNode()->SetActive(line.empty() && !on);
    if (!textComponent) return;
    // One line, cut to the box: a long code scrolls instead of running past the field.
    textComponent->wordWrap = false;
    RectTransform* host = RectOf(textComponent->GetNode());
    const lumo::Rect r = host ? host->GetRect() : lumo::Rect{};
    const float inner = r.width - textComponent->margins.left - textComponent->margins.right;
    const SdfFont& font = *textComponent->Font();
    const float size = textComponent->RenderedSize(), spacing = textComponent->characterSpacing / 100;
    const auto width = [&](size_t b, size_t e) { return TextLayout::PenAdvance(font, line, b, e, size, spacing); };
    if (on) ScrollToCaret(line, lineCaret, inner);
    else scroll = 0;
    size_t end = scroll;
    while (end < line.size() && width(scroll, NextStart(line, end)) <= inner) end = NextStart(line, end);
    shown = line.substr(scroll, end - scroll);
    textComponent->text = shown;
    // A field that was never focused creates no marks; once they exist, the code below must run to
    // hide them.
    if (!on && !caretMark && !selectionMark) return;

    const int col = static_cast<int>(textComponent->alignment) % 3;
    const float lineWidth = width(scroll, end);
    const float x0 = textComponent->margins.left + (col == 0 ? 0 : col == 1 ? (inner - lineWidth) / 2 : inner - lineWidth);
    // The caret sits in the gap after a character, not against the next one.
    const auto xAt = [&](size_t i) {
        // Clamping draws a selection that runs out of view only up to the visible edge.
        i = std::clamp(i, scroll, end);
        return x0 + (i == scroll ? 0 : width(scroll, i) - spacing * size / 2);
    };
    const float height = size * 1.05f;
    Image* c = Mark(caretMark, "Caret");
    // Even phases show the caret, odd ones hide it. Setting caretTime to 0 after an edit or move
    // therefore shows it at once.
    const bool blinkOn = static_cast<int>(caretTime / CaretBlink) % 2 == 0;
    c->GetNode()->SetActive(on && blinkOn && !HasSelection());
    c->color = textComponent->color;
    RectOf(c->GetNode())->SetAnchoredPosition({xAt(lineCaret) + CaretWidth * 0.5f, 0});
    RectOf(c->GetNode())->SetSizeDelta({CaretWidth, height});

    Image* sel = Mark(selectionMark, "Selection");
    // Hidden during composition because the selection offsets index text, while xAt expects
    // offsets into line.
    const bool selecting = on && HasSelection() && composition.empty();
    sel->GetNode()->SetActive(selecting);
    if (!selecting) return;
    Color tint = textComponent->color;
    tint.a *= 0.3f;
    sel->color = tint;
    const float a = xAt(SelectionStart()), b = xAt(SelectionEnd());
    RectOf(sel->GetNode())->SetAnchoredPosition({a, 0});
    RectOf(sel->GetNode())->SetSizeDelta({std::max(CaretWidth, b - a), height});
}

}  // namespace lumo
