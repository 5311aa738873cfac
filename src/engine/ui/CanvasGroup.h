#pragma once
#include "engine/core/Component.h"

namespace lumo {

class Node;

// Opacity and input for a subtree: alpha multiplies every graphic below; with blocksRaycasts
// false nothing below catches the pointer; with interactable false no button or field below
// reacts. Nested groups multiply their alphas and combine their flags.
class CanvasGroup : public Component {
public:
    using ListedKind = CanvasGroup;
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The combined state of the groups on n and its ancestors.
    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static State Of(const Node* n);
};

}  // namespace lumo
