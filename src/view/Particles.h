#pragma once
#include <vector>

#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

class QuadBatch;

// A fixed-capacity particle pool: living particles fill the first Count() slots; a dead one is
// replaced by the last. Emission into a full pool is dropped.
class Particles {
public:
    struct P {
        Vec2 pos;
        Vec2 vel;
        float life = 0;
        float maxLife = 0;
        float size = 0;
        float gravity = 0;
        float drag = 0;
        float spin = 0;
        float rot = 0;
        Color32 color;
    };

    explicit Particles(int capacity);

    int Count() const { return count; }
    int Capacity() const { return static_cast<int>(items.size()); }
    void Emit(Vec2 pos, Vec2 vel, float life, float size, Color32 color, float gravity, float drag, float spin);
    // Advances every particle by dt and draws the survivors into batch (neither cleared nor applied).
    void Update(float dt, QuadBatch& batch, bool shrink);
    void Clear() { count = 0; }

    const P& At(int i) const { return items[static_cast<size_t>(i)]; }

private:
    std::vector<P> items;
    int count = 0;
};

}  // namespace lumo
