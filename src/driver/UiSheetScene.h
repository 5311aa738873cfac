#pragma once

namespace lumo {
class Node;
}

// The UI kit sheet: every kind of widget on one screen (palette, plates, buttons solid, outlined,
// dim and icon-only, stars, text sizes, wrapping, ellipsis and accents, a text field), with buttons
// that open a dialog ("Btn DIALOG"), show three toasts ("Btn TOASTS"), a long wrapped toast
// ("Btn LONG TOAST") and credit toasts ("Btn CREDITS"). `lumoveldrix --headless --sheet` runs it,
// and the scripted driver's tests drive it. Build sets up what the root will: camera, canvas, screen and modal layers, the
// pointer router and the kit's art.
namespace lumo::UiSheet {

// Builds the scene for the current screen size; returns the canvas's node.
Node* Build();

}  // namespace lumo::UiSheet
