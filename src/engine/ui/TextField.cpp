#include "engine/ui/TextField.h"

#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextInput.h"
#include "shared/Utf8.h"

namespace lumo {
namespace {
TextField* focused = nullptr;
constexpr float CaretWidth = 4;
}  // namespace

TextField* TextField::Focused() { return focused; }

bool TextField::IsInteractable() const { return interactable && IsLive() && CanvasGroup::Of(GetNode()).interactable; }

void TextField::SetText(std::string_view t) {
    std::string next(t);
    if (characterLimit > 0 && Utf8::Utf16Length(next) > static_cast<size_t>(characterLimit))
        next.resize(Utf8::PrefixBytesUtf16(next, static_cast<size_t>(characterLimit)));
    if (next == text) return;
    text = std::move(next);
    onValueChanged(text);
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
    if (!add.empty()) SetText(text + add);
}

void TextField::Focus() {
    if (!IsInteractable()) return;
    if (focused && focused != this) focused->Blur();
    focused = this;
    caretTime = 0;
    TextInput::SetWanted(true);
    Refresh();
}

void TextField::Blur() {
    if (focused != this) return;
    focused = nullptr;
    TextInput::SetWanted(false);
    TextInput::FeedComposition({});
    Refresh();
}

void TextField::OnPointerClick(const PointerEventData&) { Focus(); }

void TextField::OnDisable() { Blur(); }

void TextField::OnTargetDestroy() { Blur(); }

void TextField::Update() {
    if (!IsFocused()) return;
    if (!IsInteractable()) {
        Blur();
        return;
    }
    if (!TextInput::Typed().empty()) Insert(TextInput::Typed());
    if (Input::GetKeyDown(Key::Backspace) && !text.empty()) SetText(std::string_view(text).substr(0, Utf8::PreviousStart(text, text.size())));
    if (Input::GetKeyDown(Key::Return)) onSubmit(text);
    caretTime += Time::UnscaledDeltaTime();
    Refresh();
}

void TextField::Refresh() {
    const bool on = IsFocused();
    shown = text;
    if (on) shown += TextInput::Composition();
    if (textComponent) textComponent->text = shown;
    if (placeholder) placeholder->GetNode()->SetActive(shown.empty() && !on);
    if (!textComponent) return;
    if (!caret && on) {
        Node* n = Node::Create("Caret", textComponent->GetNode());
        n->SetLayer(textComponent->GetNode()->Layer());
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0.5f}, {0, 0.5f});
        caret = n->AddComponent<Image>();
        caret->raycastTarget = false;
    }
    if (!caret) return;
    const bool blinkOn = static_cast<int>(caretTime / CaretBlink) % 2 == 0;
    caret->GetNode()->SetActive(on && blinkOn);
    if (!on) return;
    caret->color = textComponent->color;
    // After the last character of the first line (the field is one line).
    const TextLayout& l = textComponent->CurrentLayout();
    RectTransform* host = RectOf(textComponent->GetNode());
    const lumo::Rect r = host ? host->GetRect() : lumo::Rect{};
    float x = textComponent->margins.left;
    const float inner = r.width - textComponent->margins.left - textComponent->margins.right;
    const float w = l.Lines().empty() ? 0 : l.Lines().front().width;
    const int col = static_cast<int>(textComponent->alignment) % 3;
    x += col == 0 ? w : col == 1 ? (inner + w) / 2 : inner;
    const float size = textComponent->RenderedSize();
    auto* crt = RectOf(caret->GetNode());
    crt->SetAnchoredPosition({x + CaretWidth * 1.5f, 0});
    crt->SetSizeDelta({CaretWidth, size * 1.05f});
}

}  // namespace lumo
