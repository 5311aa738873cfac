/*
 * Walks from a node up to the root, folding every enabled group into one state; a null node yields
 * the defaults.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Node.h"

namespace lumo {

CanvasGroup::State CanvasGroup::Of(const Node* n) {
    State s;
    for (; n; n = n->Parent()) {
        if (const auto* g = n->GetComponent<CanvasGroup>(); g && g->Enabled()) {
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        }
    }
    return s;
}

}  // namespace lumo
