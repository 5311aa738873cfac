/*
 * Turns one battle event into what the player sees and hears. Particles go into sparks and debris,
 * discs start through Ring and Flash, screen-high beams are pushed to pillars, and camera effects
 * and sounds are requested directly. Some cases merely set state such as muzzle, recoil, wingFlash
 * and caliberFlash, which DrawPlayer reads and runs down on later frames. Two budgets kept between
 * calls cap the cost of hits and breaking cells. Whichever case ran, the event is passed to OnFx
 * last.
 */
#include <algorithm>

#include "battle/Battle.h"
#include "engine/core/Time.h"
#include "shared/MathUtil.h"
#include "view/PostFx.h"
#include "view/battle/BattleView.h"
#include "view/battle/DrawMath.h"

namespace lumo {

using DrawMath::Rgb;
using DrawMath::WithAlpha;

namespace {

constexpr Color32 White{255, 255, 255, 255};

// Hue, saturation and value (all 0..1) to bytes, each channel rounded.
Color32 FromHsv(float h, float s, float v) {
    // The integer part of h * 6 picks one of six hue sectors and f is the position inside it. The
    // % 6 folds h = 1 back to sector 0, so it gives the same red as h = 0. With h = 0.25, s = 0.6,
    // v = 1: k = 1.5, i = 1, f = 0.5, q = 0.7 and p = 0.4, so case 1 yields (0.7, 1, 0.4), a light
    // green.
    const float k = h * 6;
    const int i = static_cast<int>(k) % 6;
    const float f = k - static_cast<float>(static_cast<int>(k));
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // Sector 0 is the initial value, which is why the switch has no case for it.
    Color c{v, t, p, 1};
    switch (i) {
        case 1: c = {q, v, p, 1}; break;
        case 2: c = {p, v, t, 1}; break;
        case 3: c = {p, q, v, 1}; break;
        case 4: c = {t, p, v, 1}; break;
        case 5: c = {v, p, q, 1}; break;
        default: break;
    }
    return c.ToBytes();
}

Color ToFloat(Color32 c) { return Color::FromBytes(c); }

}  // namespace

void BattleView::Handle(const Fx& f) {
    PostFx* cam = PostFx::I;
    // Damps the camera effects of the cases that multiply by it: an Explosion shakes by 0.32
    // normally and by 0.112 when Quiet. Cases such as Shock, Death and BossDeath leave it out and
    // keep full strength.
    const float h = Quiet ? 0.35f : 1.0f;
    const Vec2 p{f.x, f.y};
    const float a = f.a;
    const Color32 tint = Tint(f.tint, 255);
    // Uniform in [0, 1). Where one particle needs several draws they go into named locals first,
    // which fixes their order; C++ leaves the evaluation order of function arguments open, so
    // nesting them in the Emit call could change the sequence for a given seed.
    auto r = [this] { return static_cast<float>(rng.NextDouble()); };

    switch (f.type) {
        case FxType::Hit: {
            // The test reads the value before the decrement, so a budget of 1 still allows one hit
            // and a budget of 0 allows none. The counter keeps falling below zero on rejected
            // events.
            if (hitBudget-- < 1) break;
            const Color32 c = a > 0.5f ? Rgb(255, 150, 255) : Mix(tint, 0.5f);
            for (int i = 0; i < 2; i++) {
                const float vx = 14 * r() - 7;
                // Ranges from -12 to 2, so the sparks mostly fly down, back towards the turret.
                const float vy = 14 * r() - 12;
                const float life = 0.12f + 0.16f * r();
                const float size = 0.5f + 0.4f * r();
                sparks.Emit(p, {vx, vy}, life, size, c, 10, 0, 0);
            }
            Sound("hit", 0.9f + 0.4f * r(), 0.25f, 0.05f);
            break;
        }
        case FxType::Debris: {
            // Same scheme as hitBudget, but the remaining budget also sets the quality below:
            // pieces per cell drop from three to one first, and the effect vanishes once nothing
            // is left.
            if (debrisBudget-- < 1) break;
            const Color32 c = tint;
            // Sees the budget after the decrement: 62 on entry becomes 61 and gives three pieces,
            // 61 becomes 60 and gives one.
            const int n = debrisBudget > 60 ? 3 : 1;
            for (int i = 0; i < n; i++) {
                const float px0 = 0.6f * r() - 0.3f;
                const float py0 = 0.6f * r() - 0.3f;
                const float vx = 18 * r() - 9;
                const float vy = 17 * r() - 4;
                const float life = 0.45f + 0.65f * r();
                const float size = 0.35f + 0.35f * r();
                // A different blend for each piece keeps the fragments of one cell from looking
                // identical.
                const Color32 col = Mix(c, 0.35f * r());
                const float spin = 18 * r() - 9;
                debris.Emit(p + Vec2{px0, py0}, {vx, vy}, life, size, col, 34, 0.6f, spin);
            }
            // The flash is the first thing to go when many cells break together, at a higher
            // threshold than the extra pieces.
            if (debrisBudget > 80) Flash(p, 0.9f, 1.5f, 0.12f, Mix(c, 0.5f, 150), true);
            Sound("break", 0.8f + 0.7f * r(), 0.4f, 0.035f);
            break;
        }
        case FxType::Explosion:
            Ring(p, 0.3f * a, 1.25f * a, 0.32f, Rgb(255, 190, 90), true);
            Flash(p, 0.9f * a, 1.7f * a, 0.22f, Rgb(255, 230, 190), true);
            Burst(p, 16, 30, Rgb(255, 170, 60), 0.6f, 0.9f);
            if (cam) {
                cam->Shake(0.32f * h);
                cam->Kick(0.004f * h);
            }
            Sound("boom", 0.8f + 0.4f * r(), 0.7f, 0.06f);
            break;
        case FxType::GateBreak: {
            const Color32 c = tint;
            Ring(p, 2, 22, 0.5f, c, true);
            Ring(p, 1, 12, 0.35f, White, true);
            Flash(p, 6, 14, 0.3f, Mix(c, 0.4f), true);
            Burst(p, 46, 44, Mix(c, 0.3f), 0.9f, 1);
            // Sparks that stream from the broken gate to the gun. Velocity is distance divided by
            // 0.45 and the life is also 0.45, so a spark holding its velocity reaches the gun just
            // as it expires. Change both numbers together.
            const Vec2 gun = B->Gun();
            for (int i = 0; i < 14; i++) {
                const float sx = 14 * r() - 7;
                const float sy = 4 * r() - 2;
                const Vec2 start = p + Vec2{sx, sy};
                sparks.Emit(start, (gun - start) / 0.45f, 0.45f, 1.2f, Mix(c, 0.2f), 0, 0, 0);
            }
            if (cam) {
                cam->Shake(0.5f * h);
                cam->Kick(0.008f * h);
                cam->Flash(ToFloat(c), 0.22f * h);
                // Quiet drops the hit stop entirely instead of scaling it by h as the lines above
                // do.
                if (!Quiet) cam->HitStop(0.05f);
            }
            Sound("power", 1, 1, 0);
            break;
        }
        case FxType::Shock:
            Ring(p, 2, 1.6f * a, 0.7f, Rgb(120, 240, 255));
            Ring(p, 1, 1.2f * a, 0.9f, White);
            if (cam) {
                cam->Shake(0.9f);
                cam->Kick(0.016f);
                cam->Flash({0.4f, 0.95f, 1, 1}, 0.45f);
                cam->HitStop(0.08f);
            }
            Sound("emp", 1, 1, 0);
            break;
        case FxType::Orbital:
            // The fields are x, elapsed time and duration, so the beam starts at time 0 in the
            // column of the event.
            pillars.push_back({f.x, 0, 0.45f});
            if (cam) {
                cam->Shake(0.6f);
                cam->Kick(0.01f);
                cam->Flash({1, 0.3f, 0.9f, 1}, 0.2f);
            }
            Sound("bigboom", 0.9f + 0.3f * r(), 0.8f, 0);
            break;
        case FxType::Hurt:
            // Ignores the event position: the burst sits at the centre of the shield ring that
            // DrawPlayer draws at (18, 5.6).
            Burst({18, 5.6f}, 14, 22, Rgb(255, 60, 90), 0.5f, 0.9f);
            Ring({18, 6.6f}, 4, 10, 0.3f, Rgb(255, 50, 80));
            if (cam) {
                cam->Shake(0.6f * h);
                cam->Flash({1, 0.1f, 0.2f, 1}, 0.3f * h);
                cam->Kick(0.01f * h);
            }
            Sound("hurt", 1, 1, 0.15f);
            break;
        case FxType::Death:
            Burst(p, 70, 40, Rgb(255, 80, 110), 1.3f, 1.2f);
            Ring(p, 2, 30, 0.8f, Rgb(255, 60, 90));
            if (cam) {
                cam->Shake(1);
                cam->Flash({1, 0.15f, 0.25f, 1}, 0.6f);
                cam->SlowMo(0.25f, 1.1f);
            }
            Sound("bigboom", 1, 1, 0);
            Sound("lose", 1, 1, 0);
            break;
        case FxType::Coin:
            for (int i = 0; i < 3; i++) {
                const float vx = 6 * r() - 3;
                const float vy = 8 * r() + 8;
                sparks.Emit(p, {vx, vy}, 0.6f, 0.9f, Rgb(255, 210, 60), 18, 0, 0);
            }
            Sound("coin", 0.95f + 0.15f * r(), 0.5f, 0.06f);
            break;
        case FxType::Muzzle:
            // A negative amount marks a shot from the wings. It lights wingFlash and leaves the
            // main barrels' flash, recoil and shot sound alone.
            if (a < 0) {
                wingFlash = 0.05f;
                break;
            }
            muzzle = 0.05f;
            // Full recoil; DrawPlayer moves it back to 0 at 14 per second of unscaled time, in
            // about 0.07 s.
            recoil = 1;
            Sound("shoot", 0.92f + 0.16f * r(), 0.35f, 0.07f);
            break;
        case FxType::OverdriveOn:
            Ring(p, 2, 60, 0.8f, Rgb(255, 60, 220));
            Ring(p, 2, 40, 0.6f, White);
            if (cam) {
                cam->Flash({1, 0.2f, 0.85f, 1}, 0.5f);
                cam->Shake(0.7f);
                cam->Kick(0.02f);
                cam->HitStop(0.1f);
            }
            Sound("overdrive", 1, 1, 0);
            break;
        // No effect of their own, but these events still reach OnFx below.
        case FxType::OverdriveOff:
        case FxType::CoreHit:
            break;
        case FxType::BossDeath:
            Ring(p, 2, 70, 1.2f, White, true);
            Flash(p, 20, 50, 0.8f, Rgb(255, 200, 220), true);
            if (cam) {
                cam->Flash({1, 1, 1, 1}, 0.9f);
                cam->Shake(1);
                cam->Kick(0.03f);
                cam->SlowMo(0.3f, 1.6f);
            }
            Sound("bigboom", 1, 1, 0);
            break;
        case FxType::SpikeDeath:
            Burst(p, 18, 26, Mix(tint, 0.3f), 0.5f, 0.9f);
            Ring(p, 0.5f, 4, 0.25f, tint);
            Sound("boom", 1.5f, 0.5f, 0.05f);
            break;
        case FxType::Freeze:
            if (cam) {
                cam->Flash({0.6f, 0.95f, 1, 1}, 0.4f);
                cam->Kick(0.006f);
            }
            Sound("freeze", 1, 1, 0);
            break;
        case FxType::Win:
            if (cam) {
                cam->SlowMo(0.35f, 0.7f);
                cam->Flash({0.3f, 1, 1, 1}, 0.3f);
            }
            Sound("win", 1, 1, 0);
            break;
        case FxType::Combo:
            // The second argument climbs with the amount and stops at 1.6: 300 gives 1.5, and 360
            // or more gives 1.6.
            Sound("combo", 1 + std::min(a / 600, 0.6f), 0.6f, 0);
            break;
        case FxType::MissileLaunch:
            Sound("missile", 0.9f + 0.2f * r(), 0.4f, 0.1f);
            break;
        case FxType::Zap:
            Flash(p, 1.4f, 2.4f, 0.16f, Rgb(190, 245, 255), true);
            Burst(p, 4, 16, Rgb(150, 235, 255), 0.3f, 0.6f);
            Sound("zap", 0.85f + 0.35f * r(), 0.4f, 0.12f);
            break;
        case FxType::BossArrive:
            if (cam) {
                cam->Shake(0.8f);
                cam->Flash({1, 0.1f, 0.2f, 1}, 0.3f);
            }
            Sound("alarm", 1, 1, 0);
            break;
        case FxType::SpikeSpawn:
            // Keeps the flash within x 1 to 35 and at least one unit below the top edge, so a
            // spike that appears beyond those limits is still announced on screen. There is no
            // lower limit on y.
            Flash({Clamp(f.x, 1.0f, 35.0f), std::min(f.y, ViewHeight - 1)}, 2, 4, 0.25f, tint);
            Sound("deny", a > 0 ? 1.2f : 1.6f, 0.5f, 0.1f);
            break;
        case FxType::Ready:
            Sound("power", 1.3f, 0.6f, 0);
            break;
        case FxType::Warn:
            // The start size exceeds the end size, so the ring closes in on the point. Its
            // duration follows the amount, with a floor of 0.3: an amount of 2 gives 1, an amount
            // of 0 gives 0.3.
            Ring(p, 5, 1, std::max(0.3f, 0.5f * a), tint, true);
            Sound("alarm", 1.3f, 0.5f, 0.2f);
            break;
        case FxType::Interrupt:
            Ring(p, 2, 34, 0.6f, White);
            Ring(p, 1, 20, 0.45f, tint);
            Burst(p, 50, 40, Mix(tint, 0.4f), 0.9f, 1.1f);
            if (cam) {
                cam->Flash({1, 1, 1, 1}, 0.35f);
                cam->Shake(0.7f);
                cam->Kick(0.012f);
                cam->HitStop(0.09f);
            }
            Sound("power", 0.8f, 0.9f, 0);
            break;
        case FxType::PhaseShift:
            Ring(p, 3, 80, 0.9f, Rgb(255, 80, 110));
            Ring(p, 2, 55, 0.7f, White);
            if (cam) {
                cam->Flash({1, 0.25f, 0.3f, 1}, 0.5f);
                cam->Shake(1);
                cam->Kick(0.02f);
                cam->SlowMo(0.4f, 0.5f);
            }
            Sound("alarm", 1, 1, 0);
            Sound("bigboom", 0.7f, 0.7f, 0);
            break;
        case FxType::Swap:
            Ring(p, 9, 1, 0.35f, tint, true);
            Flash(p, 3, 7, 0.25f, tint, true);
            Sound("zap", 0.6f, 0.5f, 0.1f);
            break;
        case FxType::Revive:
            Ring(p, 12, 1, 0.6f, tint, true);
            Burst(p, 20, 14, tint, 0.6f, 0.8f);
            Sound("power", 0.6f, 0.6f, 0);
            break;
        case FxType::GenBreak:
            Ring(p, 1, 26, 0.5f, Rgb(120, 190, 255), true);
            Flash(p, 5, 12, 0.3f, Rgb(200, 230, 255), true);
            Burst(p, 40, 36, Rgb(140, 200, 255), 0.8f, 1);
            if (cam) {
                cam->Shake(0.5f * h);
                cam->Flash({0.4f, 0.7f, 1, 1}, 0.25f * h);
            }
            Sound("power", 1.1f, 0.8f, 0);
            break;
        case FxType::Deflect: {
            Flash(p, 0.8f, 2.2f, 0.15f, Rgb(150, 210, 255), true);
            for (int i = 0; i < 3; i++) {
                const float vx = 18 * r() - 9;
                // Between -14 and -2, so deflected sparks never fly upwards.
                const float vy = 12 * r() - 14;
                sparks.Emit(p, {vx, vy}, 0.25f, 0.7f, Rgb(190, 225, 255), 10, 0, 0);
            }
            // Limits this sound to one per 0.12 s while the flash and sparks still appear for each
            // deflection. Hits at 0, 0.05 and 0.12 s play it at 0 and 0.12. The unscaled clock
            // keeps the gap in real time when the game is slowed.
            const float now = Time::UnscaledTime();
            if (now >= deflectSound) {
                deflectSound = now + 0.12f;
                Sound("deny", 2, 0.3f, 0.1f);
            }
            break;
        }
        case FxType::ChargeFire:
            // Uses x = 18, the turret's own column, whatever position the event carries.
            pillars.push_back({18, 0, 0.35f});
            Flash(p, 6, 16, 0.3f, Rgb(255, 240, 160));
            if (cam) {
                cam->Shake(1);
                cam->Flash({1, 0.9f, 0.4f, 1}, 0.5f);
                cam->Kick(0.02f);
            }
            Sound("bigboom", 1.1f, 0.9f, 0);
            break;
        case FxType::Egg: {
            Ring(p, 1, 16, 0.45f, Rgb(255, 240, 160), true);
            Flash(p, 5, 10, 0.3f, Rgb(255, 250, 220), true);
            for (int i = 0; i < 24; i++) {
                const float vx = 28 * r() - 14;
                const float vy = 28 * r() - 14;
                const float life = 0.3f + 0.3f * r();
                // Hues run from 0 to 23/24, evenly spaced; stopping short of 1 avoids a second red
                // spark.
                sparks.Emit(p, {vx, vy}, life, 1, FromHsv(static_cast<float>(i) / 24, 0.6f, 1), 12, 0, 0);
            }
            const Vec2 gun = B->Gun();
            for (int j = 0; j < 16; j++) {
                const float sx = 6 * r() - 3;
                const float sy = 4 * r() - 2;
                const Vec2 start = p + Vec2{sx, sy};
                // The same flight to the gun as in GateBreak: a factor of 2 over a life of 0.5
                // covers the full distance.
                sparks.Emit(start, (gun - start) * 2, 0.5f, 1.3f, FromHsv(static_cast<float>(j) / 16, 0.45f, 1), 0, 0, 0);
            }
            // DrawPlayer tints the barrels by this value and fades it at 1.5 per second, so the
            // glow lasts about 0.67 s.
            caliberFlash = 1;
            if (cam) {
                cam->Kick(0.006f * h);
                cam->Flash({255 / 255.0f, 240 / 255.0f, 190 / 255.0f, 1}, 0.18f * h);
            }
            Sound("power", 1.25f, 1, 0);
            break;
        }
    }
    // A break above leaves just the switch, so listeners also get events whose effects were
    // dropped for lack of budget. Returning early from a case would silence them.
    if (OnFx) OnFx(f);
}

}  // namespace lumo
