/*
 * Turns the state of the attached battle into geometry for one frame. Draw clears the six
 * moving-element batches, lets one method per kind of element append quads, ages pillars, pulses
 * and particles on the way, and hands the batches over with Apply at the end. The wall takes
 * another path: WriteGrid encodes cells into px and the grid texture, and DrawGridRuns reads the
 * alpha in px to decide which cells get geometry, so px has to be current before the runs are
 * built. Draw and DrawGridRuns need an attached battle.
 */
#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "engine/gfx/Texture.h"
#include "engine/core/Time.h"
#include "shared/MathUtil.h"
#include "view/battle/BattleView.h"
#include "view/battle/DrawMath.h"

namespace lumo {

using DrawMath::Fraction;
using DrawMath::Rgb;
using DrawMath::WithAlpha;

namespace {

// A quarter turn clockwise that keeps the length: (0, 1) gives (1, 0). Fed with a unit flight
// direction, it yields the axis across the flight.
Vec2 Perp(Vec2 d) { return {d.y, -d.x}; }

}  // namespace

// Colour carries the tint; alpha packs kind, heat and health as kind x 16 + 8 if hot + level.
// Level starts at 1, so an occupied cell never gets alpha 0, which DrawGridRuns takes to mean
// empty.
Color32 BattleView::GridPixel(int i) const {
    const LevelData& L = B->L;
    const size_t k = static_cast<size_t>(i);
    const CellKind kind = L.kind[k];
    if (kind == CellKind::Empty) return {0, 0, 0, 0};
    int shown = static_cast<int>(kind);
    float f = 0, heat = 0;
    if (kind == CellKind::Gate || kind == CellKind::Core || kind == CellKind::Generator) {
        // Gate, core and generator cells take health and heat from their slab, so all cells of one
        // slab show the same level.
        const Slab& s = L.slabs[L.slab[k]];
        f = Fraction(s.hp, s.maxHp);
        heat = s.heat;
        // A guarded core shows the lowest level whatever its real health is.
        if (kind == CellKind::Core && B->CoreGuarded(s)) f = 0;
    } else {
        f = Fraction(L.hp[k], B->hp0[k]);
        heat = B->heat[k];
        const int id = L.slab[k];
        // Slab id 0 means the cell belongs to no slab. A data cell looks shielded for as long as
        // the slab it names is alive.
        if (kind == CellKind::Data && id != 0 && L.slabs[static_cast<size_t>(id)].alive) {
            shown = ShieldedKind;
        } else if (B->BossShielded(i / C)) {
            shown = ShieldedKind;
        }
    }
    // Seven steps of health: a fraction of 0 gives 1, 0.5 gives 4 and 1 gives 7, which fits the
    // three low bits.
    const int level = RoundToInt(6 * f) + 1;
    Color32 c = Tint(L.tint[k]);
    // The largest value just fits a byte: a shielded cell (15) that is hot and at full health
    // gives 240 + 8 + 7 = 255.
    c.a = static_cast<uint8_t>(shown * 16 + (heat > 0.45f ? 8 : 0) + level);
    return c;
}

// The range is clamped to the level, so callers may pass rows beyond either end. The whole of px
// is uploaded however few rows changed; one call for a wide range is therefore cheaper than
// several calls for narrow ones.
void BattleView::WriteGrid(int lo, int hi) {
    if (!B || !gridTex) return;
    lo = std::max(lo, 0);
    hi = std::min(hi, B->L.rows - 1);
    for (int i = lo * C; i < (hi + 1) * C; i++) px[static_cast<size_t>(i)] = GridPixel(i);
    gridTex->SetPixels32(px);
    gridTex->Apply();
}

// The wall shader is the dearest pixel of the frame, and an empty cell draws nothing: only runs
// of occupied cells get geometry (two rows of margin for the camera's shake). Boss rows slide by
// the boss's offset; the shader takes the same offset back out of the texture coordinate.
void BattleView::DrawGridRuns() {
    grid->Clear();
    const int rows = B->L.rows;
    const float y0 = B->GridY0(), cols = C, n = static_cast<float>(rows);
    const int lo = std::max(0, B->FirstVisibleRow() - 2), hi = std::min(rows - 1, B->LastVisibleRow() + 2);
    for (int row = lo; row <= hi; row++) {
        // The same shift goes into position and texture coordinate below; rows outside the boss's
        // range get 0 and stay on the grid.
        const float shift = row >= B->BossRow0() && row <= B->BossRow1() ? B->boss.bossShift : 0.0f;
        const Color32* line = &px[static_cast<size_t>(row * C)];
        const auto r = static_cast<float>(row);
        for (int col = 0; col < C;) {
            if (line[col].a == 0) {
                col++;
                continue;
            }
            // end is exclusive: occupied columns 3, 4 and 5 give col 3 and end 6, one rectangle
            // three cells wide.
            int end = col + 1;
            while (end < C && line[end].a != 0) end++;
            const float x0 = static_cast<float>(col) + shift, x1 = static_cast<float>(end) + shift;
            // Without a shift, that run in row 10 covers x 3 to 6 and texture v from 10/n to 11/n,
            // exactly its own row of pixels.
            grid->Rect({x0, y0 + r}, {x1, y0 + r + 1}, {x0 / cols, r / n}, {x1 / cols, (r + 1) / n}, {});
            col = end;
        }
    }
    grid->Apply();
}

// Splits a to b into segments of roughly 2.2 units and pushes the inner joints sideways. Both ends
// stay exact, so consecutive calls that share a point join without a gap. Each segment is laid
// down twice, wide and then core.
void BattleView::Jagged(Vec2 a, Vec2 b, float width, Color32 wide, float coreWidth, Color32 core, Random* jitter) {
    Random& r = jitter ? *jitter : rng;
    const Vec2 d = b - a;
    const float len = d.Magnitude();
    // A length of 12 gives 5 segments. The minimum of 2 keeps one joint to displace even on a very
    // short line, and 14 bounds the quads of a long one.
    const int n = std::clamp(static_cast<int>(len / 2.2f), 2, 14);
    // Coinciding ends would divide by zero; a zero normal simply leaves the joints where they are.
    const Vec2 normal = len <= 0.00001f ? Vec2{} : Vec2{-d.y, d.x} / len;
    Vec2 prev = a;
    for (int k = 1; k <= n; k++) {
        Vec2 pk = a + d * (static_cast<float>(k) / static_cast<float>(n));
        // Offsets run from -1.1 to 1.1. The last point takes no random number, so a call draws n -
        // 1 of them.
        if (k < n) pk += normal * (2.2f * static_cast<float>(r.NextDouble()) - 1.1f);
        beams->Line(prev, pk, width, wide);
        beams->Line(prev, pk, coreWidth, core);
        prev = pk;
    }
}

void BattleView::DrawBullets() {
    Color32 color = Rgb(130, 240, 255);
    // Overdrive wins over the calibre colour; the plain colour remains for calibre 0 without
    // overdrive.
    if (B->overdrive > 0) {
        color = Rgb(255, 120, 235);
    } else if (B->carry.caliber >= 1) {
        // The blend grows by a quarter per calibre step and is full from calibre 4 on.
        const float w = Clamp01(static_cast<float>(B->carry.caliber) * 0.25f);
        color = Color{0.51f + 0.49f * w, 0.94f - 0.02f * w, 1 - 0.45f * w, 1}.ToBytes();
    }
    const float cal = static_cast<float>(B->carry.caliber);
    for (int i = 0; i < B->pools.bulletCount; i++) {
        const Bullet& b = B->pools.bullets[static_cast<size_t>(i)];
        const Vec2 pos{b.x, b.y};
        const Vec2 d = Vec2{b.vx, b.vy}.Normalized();
        if (b.frag) {
            bullets->Quad(pos - d * 0.4f, Perp(d) * 0.3f, d * 0.9f, Rgb(225, 235, 255));
        } else {
            // Half width and half length: calibre 2 gives 0.72 and 1.86. The centre sits 0.6
            // behind the bullet, so most of the streak trails it.
            const float hw = (1 + 0.22f * cal) * 0.5f, hl = (1 + 0.12f * cal) * 1.5f;
            bullets->Quad(pos - d * 0.6f, Perp(d) * hw, d * hl, color);
        }
    }
}

void BattleView::DrawBolts(float y0) {
    for (const Bolt& bolt : B->pools.bolts) {
        // Full strength until ttl falls below 0.2, then a linear fade: 0.1 gives alpha 127.
        const int alpha = static_cast<int>(Clamp01(bolt.ttl / 0.2f) * 255);
        const Color32 wide = Rgb(60, 200, 255, alpha), core = Rgb(235, 250, 255, alpha);
        // Guards the read of pts[0] below.
        if (bolt.pts.empty()) continue;
        // Calm: each bolt keeps one shape while it fades instead of crackling every frame.
        Random still(bolt.seed);
        Vec2 prev = bolt.pts[0];
        for (size_t k = 1; k < bolt.pts.size(); k++) {
            const Vec2 pt{bolt.pts[k].x, bolt.pts[k].y + y0};
            Jagged(prev, pt, 1.5f, wide, 0.55f, core, settings.reduceFlashing ? &still : nullptr);
            glow->Dot(pt, 1.6f, wide);
            prev = pt;
        }
    }
}

// Each beam starts at the muzzle and runs until it leaves the field at the side or the top,
// whichever comes first. The angle is measured from straight up, hence sine for x and cosine for
// y.
void BattleView::DrawLasers(float dt) {
    const int n = B->LaserBeams();
    for (int k = 0; k < n; k++) {
        const float th = B->LaserAngle(k);
        const Vec2 d{Sin(th), Cos(th)};
        const Vec2 s = B->Gun() + d * B->MuzzleDist();
        // A nearly vertical beam never meets a side within reach, so this large value lets the top
        // decide and avoids dividing by a d.x near zero.
        float side = 999;
        if (d.x > 0.001f) {
            side = (static_cast<float>(C) - s.x) / d.x;
        } else if (d.x < -0.001f) {
            side = -s.x / d.x;
        }
        // The beam ends 2 units above the view. The floor of 0.05 keeps the length finite and
        // positive for a level or downward direction.
        const float top = (ViewHeight + 2 - s.y) / std::max(d.y, 0.05f);
        const float len = std::min(side, top);
        // The width swings between 0.7 and 1 of its full value, with k shifting the phase of each
        // beam; calm mode holds the midpoint.
        const float f = settings.reduceFlashing ? 0.85f : Sin(60 * time + static_cast<float>(k)) * 0.15f + 0.85f;
        beams->Line(s, s + d * len, 3.4f * f, Rgb(170, 70, 255));
        beams->Line(s, s + d * len, 1.1f * f, Rgb(250, 225, 255));
        glow->Dot(s, 2.2f, Rgb(200, 120, 255));
        // A frame with no game time adds no sparks, so they do not pile up while the battle stands
        // still.
        if (dt > 0) {
            const float along = 2 + R(0, 1) * (len - 2);
            const float vx = 8 * R(0, 1) - 4;
            const float vy = 8 * R(0, 1) - 4;
            sparks.Emit(s + d * along, {vx, vy}, 0.3f, 0.6f, Rgb(210, 150, 255), 0, 0, 0);
        }
    }
}

void BattleView::DrawMissiles(float dt) {
    for (const Missile& m : B->pools.missiles) {
        const Vec2 pos{m.x, m.y};
        const Vec2 d = Vec2{m.vx, m.vy}.Normalized();
        bullets->Quad(pos, Perp(d) * 0.6f, d * 1.5f, Rgb(255, 170, 60));
        glow->Dot(pos, 1.1f, Rgb(255, 140, 40));
        if (dt > 0) {
            // Random spread of 2 either way plus 5 units per second against the flight direction,
            // so the exhaust streams backwards.
            const float vx = 4 * R(0, 1) - 2 - 5 * d.x;
            const float vy = 4 * R(0, 1) - 2 - 5 * d.y;
            sparks.Emit(pos - d * 0.8f, {vx, vy}, 0.35f, 0.75f, Rgb(255, 150, 50, 200), 0, 2, 0);
        }
    }
}

// Three stages decide how a spike looks: kind 4 has a drawing of its own throughout, any other
// kind with delay left shows a warning marker, and the rest are drawn by kind.
void BattleView::DrawSpikes(float dt) {
    const Vec2 turret{18, 5.1f};
    for (const Spike& sp : B->pools.spikes) {
        const Color32 c = Tint(sp.tint, 255);
        const float R0 = sp.r;
        const Vec2 pos{sp.x, sp.y};
        if (sp.kind == 4) {
            // Has to come before the delay test, because here the delay drives the charge: t goes
            // from 0 at 2.8 to 1 at 0. At a delay of 1.4, t is 0.5 and the ring has closed from
            // 5.5 to 3.7.
            const float t = Clamp01(1 - sp.delay / 2.8f);
            const float q = Sin(std::min(26 * t + 8, StrobeLimit()) * time) * 0.5f + 0.5f;
            rings->Dot(pos, 5.5f - 3.6f * t, Rgb(255, 230, 90));
            glow->Dot(pos, 2.6f * t + 1.2f, Rgb(255, 240, 160, static_cast<int>(100 * q + 150)));
            const float k = 0.9f * (t + 0.7f);
            // Diagonal half axes make a square standing on its corner.
            squares->Quad(pos, {k, k}, {-k, k}, Rgb(255, 250, 220));
            beams->Line(pos, turret, 0.5f * t * q + 0.25f, Rgb(255, 80, 60, static_cast<int>(150 * t + 60)));
            continue;
        }
        if (sp.delay > 0) {
            // The marker is held inside the view, so a spike waiting beyond the edge is still
            // announced: x = -3 is shown at 1.2.
            const Vec2 m{Clamp(sp.x, 1.2f, 34.8f), Clamp(sp.y, 2.0f, ViewHeight - 2)};
            const Vec2 d = (turret - m).Normalized();
            const float q = Sin(std::min(22.0f, StrobeLimit()) * time) * 0.5f + 0.5f;
            squares->Quad(m, d * 1.3f, Vec2{-d.y, d.x} * (0.9f * (0.4f * q + 0.6f)), c);
            rings->Dot(m, 0.8f * q + 2.2f, WithAlpha(c, 200));
            beams->Line(m, m + d * 9, 0.22f, WithAlpha(c, static_cast<int>(70 * q + 50)));
            continue;
        }
        // Adding sp.x gives spikes at different places different angles, so they do not turn in
        // step.
        const float a = (sp.kind == 1 || sp.kind == 3) ? time * 3 + sp.x : time * 6 + sp.x;
        const float X = R0 * Cos(a), Y = R0 * Sin(a);
        switch (sp.kind) {
            case 1:
            case 3: {
                // The centres of four smaller squares that form one turning block. At angle 0 they
                // lie at plus or minus R0/2 on both axes; half sizes of 0.46 R0 leave a narrow gap
                // between them.
                const Vec2 offsets[4] = {{(X - Y) / 2, (X + Y) / 2},
                                         {(X + Y) / 2, (Y - X) / 2},
                                         {-(X + Y) / 2, (X - Y) / 2},
                                         {(Y - X) / 2, -(X + Y) / 2}};
                for (const Vec2& o : offsets) {
                    squares->Quad(pos + o, Vec2{X, Y} * 0.46f, Vec2{-Y, X} * 0.46f, Mix(c, 0.15f));
                    squares->Quad(pos + o, Vec2{X, Y} * 0.2f, Vec2{-Y, X} * 0.2f, Rgb(255, 245, 225, 150));
                }
                glow->Dot(pos, 2.4f * R0, WithAlpha(c, 150));
                if (sp.kind == 3 && dt > 0) {
                    const float vx = 6 * R(0, 1) - 3 - 0.2f * sp.vx;
                    const float vy = 6 * R(0, 1) - 3 - 0.2f * sp.vy;
                    sparks.Emit(pos, {vx, vy}, 0.4f, 0.9f, Rgb(255, 170, 60, 220), 0, 2, 0);
                }
                break;
            }
            case 2:
                rings->Dot(pos, 1.9f * R0, Mix(c, 0.15f));
                glow->Dot(pos, 1.6f * R0, WithAlpha(c, 120));
                glow->Dot(pos, 0.7f * R0, Rgb(255, 255, 230));
                beams->Line(pos - Vec2{X, Y} * 1.3f, pos + Vec2{X, Y} * 1.3f, 0.22f, Mix(c, 0.15f));
                break;
            case 5: {
                const float t3 = 3 * time + sp.x;
                // floor keeps the phase in 0 to 1 even when sp.x is negative, where a cast would
                // round towards zero.
                const float blinkPhase = t3 - std::floor(t3);
                glowBack->Dot(pos, 3 * R0, Rgb(255, 60, 40, 70));
                rings->Dot(pos, 1.7f * R0, Rgb(255, 90, 60, 230));
                for (int i = 0; i < 4; i++) {
                    const float ang = a / 2 + static_cast<float>(i) * 3.14159265f / 2;
                    const Vec2 e{Cos(ang), Sin(ang)};
                    beams->Line(pos + e * (0.8f * R0), pos + e * (1.5f * R0), 0.3f, Rgb(255, 140, 110));
                }
                glow->Dot(pos, 0.8f * R0, Rgb(255, 50, 40, blinkPhase < 0.5f ? 255 : 76));
                break;
            }
            case 6: {
                const float split = Battle::ClusterSplitY;
                // k falls from 1 at the starting height to 0 at the split height, closing the ring
                // from 3.1 R0 to 1.3 R0. The minimum of 1 prevents a division by zero when the
                // spike starts at or below that height.
                const float k = Clamp01((sp.y - split) / std::max(sp.y0 - split, 1.0f));
                glowBack->Dot(pos, 3.2f * R0, Rgb(170, 80, 255, 90));
                glow->Dot(pos, 1.5f * R0, Rgb(190, 110, 255, 230));
                glow->Dot(pos, 0.6f * R0, Rgb(250, 230, 255));
                rings->Dot(pos, (1.8f * k + 1.3f) * R0, Rgb(220, 150, 255, static_cast<int>((1 - k) * 135 + 120)));
                beams->Line({sp.x - 1.4f, split}, {sp.x + 1.4f, split}, 0.2f,
                            Rgb(200, 120, 255, static_cast<int>((1 - k) * 120 + 60)));
                break;
            }
            default: {
                const Vec2 v{sp.vx, sp.vy};
                // A spike that hardly moves has no usable direction and points straight down.
                const Vec2 d = v.SqrMagnitude() > 0.01f ? v.Normalized() : Vec2{0, -1};
                const Color32 s = sp.tint == 6 ? Rgb(255, 90, 50) : Mix(c, 0.1f);
                const Vec2 side{-d.y, d.x};
                bullets->Quad(pos - d * (1.8f * R0), side * (0.45f * R0), d * (2.4f * R0), WithAlpha(s, 150));
                const Vec2 A = d * (0.75f * R0), Bv = side * (0.28f * R0);
                // The sum and difference of the two axes as half axes give a diamond, its tips 1.5
                // R0 along the flight and 0.56 R0 across it.
                squares->Quad(pos, A + Bv, A - Bv, s);
                squares->Quad(pos + d * 0.15f, (A + Bv) * 0.45f, (A - Bv) * 0.45f, Rgb(255, 240, 200));
                glow->Dot(pos, 2 * R0, WithAlpha(s, 150));
                break;
            }
        }
    }
}

void BattleView::DrawPillars(float u) {
    // Walking backwards lets erase shift the later entries without skipping one.
    for (int i = static_cast<int>(pillars.size()) - 1; i >= 0; i--) {
        Pillar& p = pillars[static_cast<size_t>(i)];
        p.t += u;
        if (p.t >= p.dur) {
            pillars.erase(pillars.begin() + i);
            continue;
        }
        // The beams narrow linearly to nothing over the pillar's life while their alpha stays
        // constant.
        const float k = 1 - p.t / p.dur;
        const int a = settings.reduceFlashing ? static_cast<int>(255 * CalmPillar) : 255;
        beams->Line({p.x, -2}, {p.x, ViewHeight + 2}, 11 * k, Rgb(255, 60, 220, a));
        beams->Line({p.x, -2}, {p.x, ViewHeight + 2}, 4 * k, Rgb(255, 240, 255, a));
    }
}

void BattleView::DrawPulses(float u, float scrolled) {
    for (int i = static_cast<int>(pulses.size()) - 1; i >= 0; i--) {
        Pulse& p = pulses[static_cast<size_t>(i)];
        // A locked pulse sinks with the wall, so it stays on the cell it started at; others keep
        // their place on the screen.
        if (p.locked) p.pos.y -= scrolled;
        p.t += u;
        if (p.t >= p.dur) {
            pulses.erase(pulses.begin() + i);
            continue;
        }
        const float k = 1 - p.t / p.dur;
        // Fast at first, then slowing: at half its life e is 0.75, so a pulse from 2 to 22 already
        // has radius 17 while its alpha has dropped to half.
        const float e = Clamp01(1 - k * k);
        const float half = p.r0 + (p.r1 - p.r0) * e;
        float alpha = k * static_cast<float>(p.color.a);
        // Area grows with the square of the radius, so radius 10 gets a quarter of the alpha.
        if (settings.reduceFlashing && half > CalmRadius) alpha *= (CalmRadius / half) * (CalmRadius / half);
        const Color32 c = WithAlpha(p.color, static_cast<int>(alpha));
        (p.ring ? rings : glow)->Dot(p.pos, half, c);
    }
}

void BattleView::Draw(float dt, float scrolled) {
    for (QuadBatch* q : {glowBack.get(), squares.get(), bullets.get(), beams.get(), rings.get(), glow.get()}) q->Clear();
    const float y0 = B->GridY0();
    // Pillars and pulses age in real time and keep moving during slow motion; particles get dt and
    // follow the battle.
    const float u = Time::UnscaledDeltaTime();
    const bool od = B->overdrive > 0;
    // Must be set before the lasers and spikes, which take their phases from it.
    time = Time::TimeSinceStart();

    DrawBullets();
    DrawBolts(y0);
    DrawLasers(dt);
    DrawMissiles(dt);
    DrawSpikes(dt);
    DrawPillars(u);
    DrawPulses(u, scrolled);
    // Runs after the methods above so that sparks emitted this frame are drawn in it too.
    debris.Update(dt, *squares, true);
    sparks.Update(dt, *glow, true);
    DrawPlayer(dt, od);
    DrawGates(y0);

    for (QuadBatch* q : {glowBack.get(), squares.get(), bullets.get(), beams.get(), rings.get(), glow.get()}) q->Apply();
}

}  // namespace lumo
