#pragma once
#include "view/Particles.h"
#include "view/battle/BattleView.h"

namespace lumo {

// Tops both of the view's particle pools up to their capacity with live, moving particles (the
// debris spinning), as the busiest explosions leave them (the view lets this in to its private
// pools).
struct BattleViewLoad {
    static void FillPools(BattleView& view) {
        for (Particles* p : {&view.debris, &view.sparks}) {
            for (int i = p->Count(); i < p->Capacity(); i++) {
                const float x = static_cast<float>(i % 36), y = 10 + static_cast<float>(i % 61);
                p->Emit({x, y}, {3, 5}, 0.5f + static_cast<float>(i % 7) * 0.1f, 0.6f, {255, 180, 90, 255}, 10, 1,
                        p == &view.debris ? 4.0f : 0.0f);
            }
        }
    }
};

}  // namespace lumo
