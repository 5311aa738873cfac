/*
 * Supplies two pieces the dialogs share: a two-text stat row hung from the body's top centre, and
 * the refusal for missing credits.
 */
#include "app/dialogs/Modals.h"

#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/Toast.h"
#include "ui/ToastOptions.h"
#include "ui/Ui.h"
#include "view/Sfx.h"

namespace lumo::Modals {

void StatRow(RectTransform* body, float y, const std::string& label, const std::string& value, Color color) {
    constexpr Vec2 TopCentre{0.5f, 1};
    // Half widths of 230 and 200 put the outer edges at -370 and 370.
    Ui::Place(Ui::Text(body, label, 40, Ui::Muted, TextAnchor::MiddleLeft), TopCentre, {-140, y}, {460, 50});
    Ui::Place(Ui::Text(body, value, 46, color, TextAnchor::MiddleRight), TopCentre, {170, y}, {400, 50});
}

void NotEnoughCredits() {
    ToastOptions o;
    o.mergeKey = "credits";
    Toast::Show("Not enough credits", o);
    Sfx::Play("deny", 1, 1);
}

}  // namespace lumo::Modals
