#pragma once
#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace lumo {

class RectTransform;

// Keeps its rect on the screen's safe area, refitting whenever the safe area (or the screen)
// changes. Fit puts the rect on the safe part of a full-screen parent; Bleed spreads a child of a
// fitted rect back over the whole screen, for backgrounds and touch areas that must reach the edges.
class SafeAreaFit : public Component {
public:
    enum class Mode { Fit, Bleed };

    // Adds the component to rt's object and fits rt at once; returns rt.
    static RectTransform* Attach(RectTransform* rt, Mode mode);

    Mode mode = Mode::Fit;

    void Update() override;

private:
    void Apply();

    Rect applied{};
};

}  // namespace lumo
