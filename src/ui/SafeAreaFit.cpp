/*
 * Fits a rect once in Attach, then compares the current safe area with the last applied one each
 * update and refits on a difference.
 */
#include "ui/SafeAreaFit.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "ui/Ui.h"

namespace lumo {

RectTransform* SafeAreaFit::Attach(RectTransform* rt, Mode mode) {
    if (!rt) return nullptr;
    auto* fit = rt->GetNode()->AddComponent<SafeAreaFit>();
    // Set before Apply, which reads it.
    fit->mode = mode;
    fit->Apply();
    return rt;
}

void SafeAreaFit::Update() {
    if (!(SafeArea::Get() == applied)) Apply();
}

void SafeAreaFit::Apply() {
    applied = SafeArea::Get();
    RectTransform* rt = RectOf(GetNode());
    if (mode == Mode::Fit) Ui::FitSafeArea(rt);
    else Ui::BleedSafeArea(rt);
}

}  // namespace lumo
