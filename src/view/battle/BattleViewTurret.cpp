/*
 * Draws the turret with its upgrades, and the gates, cores and generators of the level, from the
 * current battle state. Most shapes are submitted anew on each call to the beams, glow, glowBack
 * and rings layers, while the housing, barrels and gate icons are lasting scene nodes that must be
 * updated or hidden each time. DrawPlayer also runs down the muzzle, recoil and flash timers that
 * Handle sets. DrawGates walks the slabs and hands the cores to DrawCore.
 */
#include <algorithm>
#include <cmath>

#include "battle/Balance.h"
#include "battle/Battle.h"
#include "engine/core/EngineRandom.h"
#include "engine/core/Node.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "engine/core/Time.h"
#include "levels/LevelGen.h"
#include "shared/MathUtil.h"
#include "view/TexGen.h"
#include "view/battle/BattleView.h"
#include "view/battle/DrawMath.h"

namespace lumo {

using DrawMath::Fraction;
using DrawMath::MoveTowards;
using DrawMath::Rgb;
using DrawMath::WithAlpha;

namespace {

// The gate type is used directly as an index into the power array, without a range check, so g
// must be a real gate type.
int Power(const Battle& b, GateType g) { return b.carry.power[static_cast<size_t>(g)]; }

}  // namespace

// The turret is built around x = 18 and widens with tier, while the gun parts follow the aim
// through g, d and p. Passing dt = 0 freezes the dt timers and stops new sparks, but everything is
// still drawn.
void BattleView::DrawPlayer(float dt, bool od) {
    const Battle& b = *B;
    const float u = Time::UnscaledDeltaTime();
    // Recoil and calibre glow run on unscaled time, so they settle even while the game is slowed
    // or stopped; the muzzle flash follows dt.
    recoil = MoveTowards(recoil, 0, 14 * u);
    caliberFlash = MoveTowards(caliberFlash, 0, 1.5f * u);
    muzzle -= dt;

    const Color32 T = od ? Rgb(255, 80, 225) : (b.tier > 2 ? Rgb(150, 120, 255) : Rgb(60, 230, 255));
    const Vec2 g = b.Gun();
    const Vec2 d = b.AimDir();
    // The aim direction turned a quarter clockwise: aiming straight up, d = (0, 1) gives p = (1,
    // 0), to the right. Offsets across the barrels use p, offsets along them use d.
    const Vec2 p{d.y, -d.x};
    const float M = b.MuzzleDist() + 0.3f;
    // The cap matches the eight barrel renderers looped over below. Multi at 4 in overdrive gives
    // 7 barrels; at 6 it would be 9 and is held to 8.
    const int n = std::min(8, Power(b, GateType::Multi) + (od ? 3 : 1));
    // Index of the middle of the row, so i - o is centred on the gun: four barrels give o = 1.5
    // and offsets -1.5, -0.5, 0.5 and 1.5 barrel widths.
    const float o = static_cast<float>(n - 1) / 2;
    const float w = b.BarrelWidth();
    const float tier = static_cast<float>(b.tier);
    auto r = [this] { return static_cast<float>(rng.NextDouble()); };

    beams->Line({-1, 2.3f}, {37, 2.3f}, 0.45f, Rgb(255, 60, 200, 140));
    // Half the width of the base plate: at tier 2 it is 4.8, so the plate runs from x = 13.2 to
    // 22.8.
    const float c = 3.4f + 0.7f * tier;
    beams->Line({18 - c, 2.65f}, {18 + c, 2.65f}, 0.7f, T);
    glowBack->Quad({18, 3.8f}, {1.6f * c, 0}, {0, 4}, WithAlpha(T, 70));

    if (b.tier >= 1) {
        for (float s : {-1.0f, 1.0f})
            beams->Line({18 + 2.4f * s, 3.2f}, {18 + 2.4f * s + (1.3f + 0.4f * tier) * s, 5.8f + 0.5f * tier}, 0.5f,
                        WithAlpha(T, 200));
    }
    if (b.tier >= 3) {
        constexpr int alphas[3] = {200, 160, 120};
        for (float s : {-1.0f, 1.0f}) {
            for (int k = 0; k < 3; k++) {
                const float fk = static_cast<float>(k);
                const Vec2 from{18 + 2.6f * s, 4.8f + 0.9f * fk};
                const Vec2 to = from + Vec2{(3.4f - 0.7f * fk) * s, Sin(3 * time + fk) * 0.3f + 1.6f};
                beams->Line(from, to, 0.35f, Rgb(255, 70, 200, alphas[k]));
            }
        }
    }
    const int missileLv = Power(b, GateType::Missile);
    if (missileLv >= 1) {
        const int m = Balance::MissileCount(missileLv);
        for (int i = 0; i < m; i++) {
            for (float s : {-1.0f, 1.0f}) {
                const float x = 18 + s * (0.3f * tier + 3.1f + 0.75f * static_cast<float>(i));
                beams->Line({x, 3.1f}, {x, 4.6f}, 0.55f, Rgb(255, 150, 60, 230));
                glow->Dot({x, 4.7f}, 0.4f, Rgb(255, 220, 140));
            }
        }
    }
    if (player) {
        Sprite* art = housingArt[static_cast<size_t>(std::min(b.tier, 2))];
        // Tiers without their own art use the first one. Its size is read below, so slot 0 must be
        // filled whenever player is set.
        if (!art) art = housingArt[0];
        player->SetSprite(art);
        const float tall = b.tier > 2 ? 6.042f : HousingTall;
        // Scales by the art's own height so the housing is exactly tall units high whatever the
        // sprite size. Placing the centre at 2.6 + tall / 2 keeps its foot at y = 2.6 when tall
        // changes.
        const float k = tall / art->Size().y;
        player->GetNode()->localScale = {k, k, 1};
        player->GetNode()->localPosition = {18, 2.6f + tall / 2, 0};
        player->color = b.hurtFlash > 0 ? Color{1, 0.4f, 0.4f, 1} : (od ? Color{1, 0.75f, 0.95f, 1} : Color{1, 1, 1, 1});
    }
    const int lightning = Power(b, GateType::Lightning);
    if (lightning >= 1) {
        for (float s : {-1.0f, 1.0f}) {
            const float x = 18 + 2.5f * s;
            glow->Dot({x, 5.9f}, 0.6f + 0.12f * static_cast<float>(lightning), Rgb(150, 220, 255));
            // The chance is per call and per side: level 3 gives 0.3. It is drawn from
            // EngineRandom, so the view's rng advances only when an arc is actually drawn.
            if (EngineRandom::Value() < 0.15f + 0.05f * static_cast<float>(lightning)) {
                const float dx = (0.9f * r() + 0.5f) * s;
                const float dy = 2.2f * r() - 1;
                beams->Line({x, 5.9f}, {x + dx, 5.9f + dy}, 0.22f, Rgb(190, 240, 255));
            }
        }
    }
    if (barrelArt) {
        // Rapid levels warm the barrels by lowering green and blue: level 4 gives L = 0.6, G =
        // 0.85 and Bl = 0.7. The steps after this depend on their order: the calibre glow blends
        // from that colour, overdrive replaces the result, and being hurt replaces both.
        const float L = Clamp01(static_cast<float>(Power(b, GateType::Rapid)) * 0.15f);
        float G = 1 - 0.25f * L, Bl = 1 - 0.5f * L;
        if (caliberFlash > 0) {
            const float k = Clamp01(caliberFlash);
            G += (0.95f - G) * k;
            Bl += (0.6f - Bl) * k;
        }
        if (od) G = 0.72f, Bl = 0.95f;
        if (b.hurtFlash > 0) G = 0.45f, Bl = 0.45f;
        const Vec2 size = barrelArt->Size();
        for (int i = 0; i < 8; i++) {
            SpriteRenderer* br = barrels[static_cast<size_t>(i)];
            Node* node = br->GetNode();
            // Visits all eight renderers, because the nodes persist between frames and a barrel
            // lost when overdrive ends would otherwise stay visible.
            node->SetActive(i < n);
            if (i >= n) continue;
            const float fi = static_cast<float>(i);
            // Share of the recoil this barrel takes. A single barrel always uses 0.45; several
            // swing between 0.25 and 0.5, with a phase step of 1.7 so that they do not kick in
            // unison.
            const float q = n < 2 ? 0.45f : std::abs(Sin(25 * time + 1.7f * fi)) * 0.25f + 0.25f;
            // The node sits at the middle of the barrel, half of M along the aim, and the scale
            // below stretches the sprite to length M, so the two belong together.
            const Vec2 at = g + p * (w * (fi - o)) + d * (M / 2 - recoil * q);
            node->localPosition = {at.x, at.y, 0};
            node->localRotation = -b.aim;
            node->localScale = {w * 1.08f / size.x, M / size.y, 1};
            br->color = {1, G, Bl, 1};
        }
    }
    if (b.tier >= 2 || n >= 3) {
        const int bands = b.tier >= 2 ? 2 : 1;
        for (int j = 0; j < bands; j++) {
            const Vec2 at = g + d * (M * (0.42f + 0.3f * static_cast<float>(j)));
            // Half the width of the whole row, so the band spans n barrels: three barrels reach
            // 1.5 widths to either side.
            const Vec2 half = p * (w * static_cast<float>(n) / 2);
            beams->Line(at - half, at + half, 0.32f, WithAlpha(T, 170));
        }
    }
    if (b.carry.caliber >= 1) {
        glowBack->Quad(g + d * (M / 2), p * (0.9f * w * static_cast<float>(n) + 0.6f), d * M,
                       Rgb(255, 220, 120, static_cast<int>(25 + 18 * static_cast<float>(b.carry.caliber))));
    }
    const int laser = Power(b, GateType::Laser);
    if (laser >= 1)
        glow->Dot(g, 0.9f + 0.2f * static_cast<float>(laser), Rgb(255, 90, 140, 150 + 20 * laser));
    if (b.tier >= 2) rings->Dot(g, 2.4f + 0.12f * Sin(4 * time), WithAlpha(T, 110));

    const Vec2 m = g + d * (M - 0.1f);
    const int pierce = Power(b, GateType::Pierce);
    if (pierce >= 1 && n >= 1) {
        for (int i = 0; i < n; i++) {
            // Uses the same sideways offset as the barrel nodes, so each tip lines up with its
            // barrel; change both together.
            const Vec2 from = m + p * (w * (static_cast<float>(i) - o));
            beams->Line(from, from + d * (0.5f + 0.15f * static_cast<float>(pierce)), 0.3f, Rgb(200, 255, 240, 220));
        }
    }
    if (dt > 0 && b.tier >= 3 && EngineRandom::Value() < 0.4f) {
        const float x = 15 + 6 * r();
        const float y = 3.6f + 4 * r();
        const float vx = 2 * r() - 1;
        const float vy = 4 * r() + 3;
        sparks.Emit({x, y}, {vx, vy}, 0.5f, 0.6f, Rgb(255, 70, 200), 0, 0, 0);
    }
    if (muzzle > 0) {
        const float nf = static_cast<float>(n);
        glow->Dot(m + d * 0.5f, 1.1f + 0.15f * nf + 0.2f * static_cast<float>(b.carry.caliber), Rgb(235, 250, 255));
        // These two dots mark the outermost barrels. With one barrel o is 0 and both fall on the
        // centre.
        glow->Dot(m + p * (w * o), 1, T);
        glow->Dot(m - p * (w * o), 1, T);
        beams->Line(m, m + d * 1.6f, 1.1f + 0.12f * nf, WithAlpha(T, 200));
    }
    for (int i = 0; i < b.WingCount(); i++) {
        const Vec2 q = b.WingPos(i);
        Vec2 a = b.cd.wingAim[static_cast<size_t>(i)];
        // A wing with no usable aim yet points straight up, since a near-zero vector would
        // collapse the triangle drawn from it.
        if (a.SqrMagnitude() <= 0.1f) a = {0, 1};
        const Vec2 s{a.y, -a.x};
        glowBack->Dot(q, 2.6f, Rgb(255, 190, 60, 60));
        const Vec2 tip = q + a * 1.1f, left = q - a * 0.9f + s * 0.7f, right = q - a * 0.9f - s * 0.7f;
        const Color32 gold = Rgb(255, 210, 70);
        beams->Line(tip, left, 0.3f, gold);
        beams->Line(left, right, 0.3f, gold);
        beams->Line(right, tip, 0.3f, gold);
        glow->Dot(q - a * 0.7f, 0.55f, Rgb(255, 240, 200));
        if (wingFlash > 0) glow->Dot(q + a * 1.3f, 0.8f, Rgb(255, 240, 200));
    }
    // Runs down after the wings are drawn, so a flash that Handle has just set shows at least once
    // even if dt exceeds its 0.05 s.
    wingFlash -= dt;
    for (const Orb& orb : b.pools.orbs) {
        const Vec2 at{orb.x, orb.y};
        const float R0 = orb.r;
        glowBack->Dot(at, 3 * R0, Rgb(0, 255, 190, 80));
        glow->Dot(at, 1.4f * R0, Rgb(60, 255, 210, 200));
        glow->Dot(at, 0.6f * R0, Rgb(230, 255, 250));
        rings->Dot(at, R0 * (0.2f * Sin(14 * time) + 1.9f), Rgb(0, 255, 190, 220));
        if (dt > 0) {
            // Spawns one spark per orb inside the square of half size R0 around it, so the trail
            // scales with the orb.
            const float ox = 2 * R0 * r() - R0;
            const float oy = 2 * R0 * r() - R0;
            const float vx = 8 * r() - 4;
            const float vy = 8 * r() - 6;
            sparks.Emit(at + Vec2{ox, oy}, {vx, vy}, 0.3f, 0.6f, Rgb(80, 255, 210, 220), 0, 0, 0);
        }
    }
    const int plasma = Power(b, GateType::Plasma);
    if (plasma >= 1) glow->Dot({18, 5}, 0.7f + 0.1f * static_cast<float>(plasma), Rgb(0, 255, 190, 220));

    // An arc of ten straight pieces ahead of the muzzle, from 0.34 rad left of the aim to 0.34
    // right (10 * 0.068 = 0.68). One piece ends at the angle where the next begins, so there are
    // no gaps.
    for (int j = 0; j < 10; j++) {
        const float a0 = b.aim - 0.34f + 0.068f * static_cast<float>(j);
        const float a1 = b.aim - 0.34f + 0.068f * static_cast<float>(j + 1);
        const Vec2 from = g + Vec2{Sin(a0), Cos(a0)} * (M + 2.2f);
        const Vec2 to = g + Vec2{Sin(a1), Cos(a1)} * (M + 2.2f);
        beams->Line(from, to, 0.55f, WithAlpha(T, 220));
    }
    // The ring's alpha shows the shield: 50 when empty, 100 at half, 150 when full. Fraction gives
    // 0 for a maximum of 0, so having no shield also reads as 50. Being hurt overrides this with
    // opaque red.
    const Color32 shieldColor =
        b.hurtFlash > 0 ? Rgb(255, 50, 80)
                        : Rgb(60, 150, 255, static_cast<int>(Fraction(b.carry.shield, b.carry.maxShield) * 100 + 50));
    rings->Dot({18, 5.6f}, 5.6f + 0.4f * tier + 0.1f * Sin(3 * time), shieldColor);
    if (dt > 0 && od) {
        const float x = 16 + 4 * r();
        const float y = 2.6f + 4 * r();
        const float vx = 4 * r() - 2;
        const float vy = 8 * r() + 6;
        sparks.Emit({x, y}, {vx, vy}, 0.4f, 0.8f, Rgb(255, 90, 230), 0, 0, 0);
    }
}

// Draws one core centred on (cx, cy), which the caller has already shifted for scrolling and boss
// movement. Adding the slab id to the phases keeps neighbouring cores from pulsing and orbiting in
// step.
void BattleView::DrawCore(const Slab& s, float cx, float cy, float t) {
    const float w = static_cast<float>(s.w), hgt = static_cast<float>(s.h);
    const float id = static_cast<float>(s.id);
    const float u = Sin(6 * t + id) * 0.5f + 0.5f;
    // Radius from the shorter side, but at least 1.2: a 3 x 3 core gives 1.8, while a 1 x 4 core
    // would give 0.6 and is raised to 1.2.
    const float R0 = std::max(0.6f * std::min(w, hgt), 1.2f);
    const Vec2 at{cx, cy};
    glowBack->Dot(at, 1.5f * std::max(w, hgt) + 2, Rgb(255, 70, 40, static_cast<int>(40 * u + 60)));
    rings->Dot(at, R0 * (0.15f * u + 1.5f), Rgb(255, 110, 60, 200));
    const float phi = 2.4f * t + id;
    const Vec2 orbit = Vec2{Cos(phi), Sin(phi)} * (1.5f * R0);
    glow->Dot(at + orbit, 0.45f, Rgb(255, 200, 150));
    glow->Dot(at - orbit, 0.45f, Rgb(255, 200, 150));
    glow->Dot(at, R0 * (0.25f * u + 0.9f), Rgb(255, 80, 50, 230));
    glow->Dot(at, 0.45f * R0, Rgb(255, 240, 215));
    const float frac = Fraction(s.hp, s.maxHp);
    // The bar brightens as the core weakens: alpha 120 at full health, 170 at half and 220 at
    // zero.
    beams->Line({cx - 1.1f * R0, cy}, {cx + 1.1f * R0, cy}, 0.12f * u + 0.18f,
                Rgb(255, 225, 190, static_cast<int>((1 - frac) * 100 + 120)));
    if (B->boss.bossHover) {
        // The guard ring takes precedence, so a core that is guarded during a stun shows the blue
        // ring and not the yellow one.
        if (B->CoreGuarded(s)) {
            rings->Dot(at, 0.9f * w + 1.4f, Rgb(120, 190, 255, 220));
        } else if (B->boss.stun > 0) {
            rings->Dot(at, w + 2 + Sin(20 * t), Rgb(255, 240, 120));
        }
    }
}

// y0 is the screen height of grid row 0. Icons come from a pool that grows on demand: k counts
// those used in this pass, and the rest are hidden at the end.
void BattleView::DrawGates(float y0) {
    size_t k = 0;
    for (const Slab& s : B->L.slabs) {
        if (!s.alive) continue;
        const bool gate = s.kind == CellKind::Gate, core = s.kind == CellKind::Core;
        if (!gate && !core && s.kind != CellKind::Generator) continue;
        const float cy = y0 + static_cast<float>(s.y) + static_cast<float>(s.h) / 2;
        // The margin of 4 lets glows and bars slide past the screen edge before their slab is
        // skipped.
        if (cy < -4 || cy > ViewHeight + 4) continue;
        float cx = static_cast<float>(s.x) + static_cast<float>(s.w) / 2;
        // Slabs in the boss's band move sideways with it; the shift goes into cx before anything
        // is drawn, so glow, bar and icon stay together.
        if (B->InBand(s.y)) cx += B->boss.bossShift;

        const Color32 c = gate ? Tint(LevelGen::GateTint(s.gate)) : (core ? Rgb(255, 60, 90) : Rgb(110, 180, 255));
        if (core) DrawCore(s, cx, cy, time);
        if (!gate && !core) glowBack->Dot({cx, cy}, 4, Rgb(90, 160, 255, 110));

        const float f = Fraction(s.hp, s.maxHp);
        float L = 2.5f, yb = y0 + static_cast<float>(s.y) - 1.2f;
        if (gate) {
            L = 5;
            yb = y0 + static_cast<float>(s.y) + 0.8f;
        } else if (core) {
            L = std::max(static_cast<float>(s.w) + 1, 3.0f);
        }
        beams->Line({cx - L, yb}, {cx + L, yb}, 0.45f, WithAlpha(c, 70));
        // The fill grows from the left end over the dim full-length bar: with L = 5 and f = 0.25
        // it runs from cx - 5 to cx - 2.5.
        beams->Line({cx - L, yb}, {cx - L + 2 * L * f, yb}, 0.7f, Mix(c, 0.4f));

        if (gate) {
            // k rises by one per visible gate, so it can equal the pool size but never pass it,
            // and adding one icon is enough.
            if (k == gateIcons.size()) gateIcons.push_back(NewSprite("GateIcon", nullptr, 2));
            SpriteRenderer* icon = gateIcons[k];
            const auto type = static_cast<size_t>(std::clamp(static_cast<int>(s.gate), 0, GateTypeCount - 1));
            // The sprite is made the first time a gate type appears and reused from then on.
            if (!iconSprites[type]) iconSprites[type] = TexGen::Icon(GateTypeName(s.gate));
            icon->SetSprite(iconSprites[type].Get());
            Node* node = icon->GetNode();
            node->SetActive(true);
            node->localPosition = {cx, cy + 0.35f, 0};
            const float scale = 3.5f * (1 + 0.12f * s.heat);
            node->localScale = {scale, scale, 1};
            const Color tintF = Color::FromBytes(Mix(c, 0.25f));
            // Heat fades the icon from its tint to white, complete at 1. The scale above uses the
            // unclamped heat, so the icon keeps growing beyond that: 3.92 at heat 1, 4.34 at heat
            // 2.
            const float hw = Clamp01(s.heat);
            icon->color = {tintF.r + (1 - tintF.r) * hw, tintF.g + (1 - tintF.g) * hw, tintF.b + (1 - tintF.b) * hw, 1};
            glowBack->Dot({cx, cy}, 5, WithAlpha(c, 60));
            k++;
        }
    }
    // Without this, the icon of a gate that was destroyed or scrolled away would stay where it was
    // last drawn.
    for (size_t i = k; i < gateIcons.size(); i++) gateIcons[i]->GetNode()->SetActive(false);
}

}  // namespace lumo
