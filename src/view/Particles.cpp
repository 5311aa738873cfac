/*
 * Simulates short-lived particles in a preallocated array and draws them as quads. Emit fills the
 * slot after the last living particle; Update ages, moves and draws the living ones and closes
 * gaps as they die. The caller clears the batch before Update and applies it afterwards.
 */
#include "view/Particles.h"

#include <algorithm>
#include <cmath>

#include "shared/Log.h"
#include "shared/MathUtil.h"
#include "view/QuadBatch.h"

namespace lumo {

Particles::Particles(int capacity) {
    if (capacity < 0) {
        Log::Warning("[Particles] negative capacity " + std::to_string(capacity) + "; using 0");
        capacity = 0;
    }
    items.resize(static_cast<size_t>(capacity));
}

void Particles::Emit(Vec2 pos, Vec2 vel, float life, float size, Color32 color, float gravity, float drag,
                     float spin) {
    if (count >= Capacity()) return;
    P& p = items[static_cast<size_t>(count)];
    p.pos = pos;
    p.vel = vel;
    p.life = life;
    p.maxLife = life;
    p.size = size;
    p.gravity = gravity;
    p.drag = drag;
    p.spin = spin;
    p.rot = 0;
    p.color = color;
    count++;
}

void Particles::Update(float dt, QuadBatch& batch, bool shrink) {
    for (int i = count - 1; i >= 0; i--) {
        P& p = items[static_cast<size_t>(i)];
        p.life -= dt;
        // !(life > 0) also retires a NaN life instead of drawing it forever.
        if (!(p.life > 0.0f)) {
            count--;
            // The loop runs backwards, so the last particle moved in here has already been stepped
            // and drawn this frame.
            p = items[static_cast<size_t>(count)];
            continue;
        }
        p.vel.y -= p.gravity * dt;
        if (p.drag > 0) {
            // Stops at 0 so that a long step cannot reverse the motion: drag 5 with dt 0.3 would
            // give -0.5.
            const float k = std::max(0.0f, 1.0f - p.drag * dt);
            p.vel = p.vel * k;
        }
        p.pos = p.pos + p.vel * dt;
        p.rot += p.spin * dt;

        const float left = p.life / p.maxLife;
        const float s = shrink ? left * 0.65f + 0.35f : 1.0f;
        const float h = p.size * s * 0.5f;
        Color32 c = p.color;
        // Clamp01 rather than min(1, x): a negative step must not make the byte conversion undefined.
        c.a = static_cast<uint8_t>(Clamp01(left * 2.2f) * static_cast<float>(p.color.a));
        if (p.spin != 0) {
            const float cs = std::cos(p.rot), sn = std::sin(p.rot);
            batch.Quad(p.pos, Vec2(cs * h, sn * h), Vec2(-sn * h, cs * h), c);
        } else {
            batch.Dot(p.pos, h, c);
        }
    }
}

}  // namespace lumo
