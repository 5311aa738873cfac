/*
 * Turns battle events into light, camera movement and sound. Handle looks up the event's type in a
 * table built at compile time and plays the row in a fixed order: pulses, burst, pillar, the row's
 * own method, camera, sounds; OnFx comes last. The methods after Handle cover what a row cannot
 * express, such as random values per particle, budgets and sparks aimed at the gun. Little is
 * drawn at once: pillars and particles go into the view's lists, which the drawing step ages and
 * shows.
 */
#include <algorithm>
#include <array>
#include <optional>

#include "battle/Battle.h"
#include "engine/core/Time.h"
#include "shared/MathUtil.h"
#include "view/PostFx.h"
#include "view/battle/BattleView.h"
#include "view/battle/DrawMath.h"

namespace lumo {

using DrawMath::Rgb;

namespace {

constexpr Color32 White{255, 255, 255, 255};

// Hue, saturation and value (all 0..1) to bytes, each channel rounded.
Color32 FromHsv(float h, float s, float v) {
    // The hue circle is cut into six sectors: i is the sector and f the position within it. Hue
    // 0.5 with saturation 0.6 and value 1 gives sector 3 and f = 0, hence (0.4, 1, 1), a light
    // cyan.
    const float k = h * 6;
    // The remainder folds a hue of exactly 1 back to sector 0, where f is 0 as well, so it matches
    // hue 0.
    const int i = static_cast<int>(k) % 6;
    const float f = k - static_cast<float>(static_cast<int>(k));
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    Color c{v, t, p, 1};
    switch (i) {
        case 1: c = {q, v, p, 1}; break;
        case 2: c = {p, v, t, 1}; break;
        case 3: c = {p, q, v, 1}; break;
        case 4: c = {t, p, v, 1}; break;
        case 5: c = {v, p, q, 1}; break;
        // Sector 0 keeps the initial value of c.
        default: break;
    }
    return c.ToBytes();
}

Color ToFloat(Color32 c) { return Color::FromBytes(c); }

// A colour of the table: a fixed one, or the event's tint whitened by `white`.
struct Paint {
    // Deliberately not explicit: a plain Color32 can stand wherever a row expects a Paint.
    constexpr Paint(Color32 c = White) : color(c) {}
    Color32 color;
    bool tinted = false;
    float white = 0;
};
// The event's tint is unknown when the table is built, so this records just the wish; Handle mixes
// the real colour for each event.
constexpr Paint Tinted(float white = 0) {
    Paint p;
    p.tinted = true;
    p.white = white;
    return p;
}

// A Ring or a Flash, at the event unless `at` is given; a radius marked byA is times the event's a.
struct PulseRow {
    bool ring = false;
    // A row fills its pulses from the front, and the first one with dur 0 ends the list in Handle.
    // An entry placed after a gap would never play.
    float r0 = 0, r1 = 0, dur = 0;  // dur 0: no pulse
    Paint paint{};
    bool locked = false;
    bool r0ByA = false, r1ByA = false;
    std::optional<Vec2> at{};
};
constexpr PulseRow RingOf(float r0, float r1, float dur, Paint c, bool locked = false) {
    return {true, r0, r1, dur, c, locked, false, false, std::nullopt};
}
constexpr PulseRow FlashOf(float r0, float r1, float dur, Paint c, bool locked = false) {
    return {false, r0, r1, dur, c, locked, false, false, std::nullopt};
}
// Both radii (or the end radius alone) times the event's a.
constexpr PulseRow TimesA(PulseRow p, bool startToo = true) {
    // With startToo false the start radius stays as written. A shock with a = 20 opens at radius 2
    // and grows to 1.6 x 20 = 32.
    p.r0ByA = startToo;
    p.r1ByA = true;
    return p;
}
// Pins a pulse to a place in the world whatever the event's position; p is a copy, so the row
// passed in is not altered.
constexpr PulseRow At(Vec2 at, PulseRow p) {
    p.at = at;
    return p;
}

struct BurstRow {
    int n = 0;  // 0: no burst
    float speed = 0;
    Paint paint{};
    float life = 0, size = 0;
    // Left empty, the burst starts at the event's position.
    std::optional<Vec2> at{};
};
constexpr BurstRow BurstOf(int n, float speed, Paint c, float life, float size,
                           std::optional<Vec2> at = std::nullopt) {
    return {n, speed, c, life, size, at};
}

// A Pillar at the event's x, or at the turret's column.
struct PillarRow {
    float dur = 0;  // 0: no pillar
    bool atTurret = false;
};

// Camera calls; zero leaves a call out. With scaled, shake, kick and the flash's length are
// times h (0.35 when Quiet).
struct CameraRow {
    float shake = 0, kick = 0;
    Color flash{};
    // slowScale takes effect only together with a slowFor above 0. Neither hitStop nor the slow
    // motion is multiplied by h, even in a scaled row.
    float flashFor = 0, hitStop = 0, slowScale = 0, slowFor = 0;
    bool scaled = false;
};

// A pitch of base + spread x r, r a fresh random number.
struct Pitch {
    // Implicit, so a row can write a plain 1.5 for a fixed pitch or {0.8, 0.4} for one between 0.8
    // and 1.2.
    constexpr Pitch(float base, float spread = 0) : base(base), spread(spread) {}
    float base, spread;
};
struct SoundRow {
    // A null name marks an unused entry and ends the list of sounds.
    const char* name = nullptr;
    Pitch pitch{1};
    float volume = 1, gap = 0;
};
constexpr SoundRow Play(const char* name, Pitch pitch = 1, float volume = 1, float gap = 0) {
    return {name, pitch, volume, gap};
}

}  // namespace

// What a row's code reads of the event.
struct BattleView::FxEvent {
    // A reference to the caller's event, so an FxEvent must not outlive the Handle call that made
    // it.
    const Fx& f;
    Vec2 p;
    Color32 tint;
    // 0.35 when the view is Quiet, otherwise 1; the factor for scaled camera calls.
    float h;
    // May be null, when there is no PostFx; row methods have to test it before use.
    PostFx* cam;
};

// One row per FxType, in the enumeration's order: the view effects, the camera and the sounds of
// each event, then the part of a row that needs code (run after the pulses, burst and pillar and
// before the camera and sounds, so the random draws keep their order).
struct BattleView::FxTable {
    struct Row {
        // Serves the order check alone: Handle finds a row by its index and does not read this
        // field.
        FxType type;
        std::array<PulseRow, 3> pulses{};
        BurstRow burst{};
        PillarRow pillar{};
        CameraRow camera{};
        std::array<SoundRow, 2> sounds{};
        // A member function pointer, null for rows that the data describes completely.
        void (BattleView::*code)(const FxEvent&) = nullptr;
    };
    static constexpr std::array<Row, FxTypeCount> Rows() {
        // Two heights on the turret's column, for effects that belong to the turret rather than to
        // the event's position. The hurt row uses both: its ring opens at the higher one, its
        // burst at the lower.
        constexpr Vec2 Housing{Balance::PlayerX, 6.6f}, Base{Balance::PlayerX, 5.6f};
        return {{
            {.type = FxType::Hit, .code = &BattleView::HitFx},
            {.type = FxType::Debris, .code = &BattleView::DebrisFx},
            {.type = FxType::Explosion,
             .pulses = {TimesA(RingOf(0.3f, 1.25f, 0.32f, Rgb(255, 190, 90), true)),
                        TimesA(FlashOf(0.9f, 1.7f, 0.22f, Rgb(255, 230, 190), true))},
             .burst = BurstOf(16, 30, Rgb(255, 170, 60), 0.6f, 0.9f),
             .camera = {.shake = 0.32f, .kick = 0.004f, .scaled = true},
             .sounds = {Play("boom", {0.8f, 0.4f}, 0.7f, 0.06f)}},
            {.type = FxType::GateBreak,
             .pulses = {RingOf(2, 22, 0.5f, Tinted(), true), RingOf(1, 12, 0.35f, White, true),
                        FlashOf(6, 14, 0.3f, Tinted(0.4f), true)},
             .burst = BurstOf(46, 44, Tinted(0.3f), 0.9f, 1),
             .camera = {.shake = 0.5f, .kick = 0.008f, .scaled = true},
             .sounds = {Play("power")},
             .code = &BattleView::GateBreakFx},
            {.type = FxType::Shock,
             .pulses = {TimesA(RingOf(2, 1.6f, 0.7f, Rgb(120, 240, 255)), false), TimesA(RingOf(1, 1.2f, 0.9f, White), false)},
             .camera = {.shake = 0.9f, .kick = 0.016f, .flash = {0.4f, 0.95f, 1, 1}, .flashFor = 0.45f, .hitStop = 0.08f},
             .sounds = {Play("emp")}},
            {.type = FxType::Orbital,
             .pillar = {.dur = 0.45f},
             .camera = {.shake = 0.6f, .kick = 0.01f, .flash = {1, 0.3f, 0.9f, 1}, .flashFor = 0.2f},
             .sounds = {Play("bigboom", {0.9f, 0.3f}, 0.8f, 0)}},
            {.type = FxType::Hurt,
             .pulses = {At(Housing, RingOf(4, 10, 0.3f, Rgb(255, 50, 80)))},
             .burst = BurstOf(14, 22, Rgb(255, 60, 90), 0.5f, 0.9f, Base),
             .camera = {.shake = 0.6f, .kick = 0.01f, .flash = {1, 0.1f, 0.2f, 1}, .flashFor = 0.3f, .scaled = true},
             .sounds = {Play("hurt", 1, 1, 0.15f)}},
            {.type = FxType::Death,
             .pulses = {RingOf(2, 30, 0.8f, Rgb(255, 60, 90))},
             .burst = BurstOf(70, 40, Rgb(255, 80, 110), 1.3f, 1.2f),
             .camera = {.shake = 1, .flash = {1, 0.15f, 0.25f, 1}, .flashFor = 0.6f, .slowScale = 0.25f, .slowFor = 1.1f},
             .sounds = {Play("bigboom"), Play("lose")}},
            {.type = FxType::Coin, .sounds = {Play("coin", {0.95f, 0.15f}, 0.5f, 0.06f)}, .code = &BattleView::CoinFx},
            {.type = FxType::Muzzle, .code = &BattleView::MuzzleFx},
            {.type = FxType::OverdriveOn,
             .pulses = {RingOf(2, 60, 0.8f, Rgb(255, 60, 220)), RingOf(2, 40, 0.6f, White)},
             .camera = {.shake = 0.7f, .kick = 0.02f, .flash = {1, 0.2f, 0.85f, 1}, .flashFor = 0.5f, .hitStop = 0.1f},
             .sounds = {Play("overdrive")}},
            {.type = FxType::OverdriveOff},
            {.type = FxType::BossDeath,
             .pulses = {RingOf(2, 70, 1.2f, White, true), FlashOf(20, 50, 0.8f, Rgb(255, 200, 220), true)},
             .camera = {.shake = 1, .kick = 0.03f, .flash = {1, 1, 1, 1}, .flashFor = 0.9f, .slowScale = 0.3f, .slowFor = 1.6f},
             .sounds = {Play("bigboom")}},
            {.type = FxType::SpikeDeath,
             .pulses = {RingOf(0.5f, 4, 0.25f, Tinted())},
             .burst = BurstOf(18, 26, Tinted(0.3f), 0.5f, 0.9f),
             .sounds = {Play("boom", 1.5f, 0.5f, 0.05f)}},
            {.type = FxType::Freeze,
             .camera = {.kick = 0.006f, .flash = {0.6f, 0.95f, 1, 1}, .flashFor = 0.4f},
             .sounds = {Play("freeze")}},
            {.type = FxType::Win,
             .camera = {.flash = {0.3f, 1, 1, 1}, .flashFor = 0.3f, .slowScale = 0.35f, .slowFor = 0.7f},
             .sounds = {Play("win")}},
            {.type = FxType::Combo, .code = &BattleView::ComboFx},
            {.type = FxType::CoreHit},
            {.type = FxType::MissileLaunch, .sounds = {Play("missile", {0.9f, 0.2f}, 0.4f, 0.1f)}},
            {.type = FxType::Zap,
             .pulses = {FlashOf(1.4f, 2.4f, 0.16f, Rgb(190, 245, 255), true)},
             .burst = BurstOf(4, 16, Rgb(150, 235, 255), 0.3f, 0.6f),
             .sounds = {Play("zap", {0.85f, 0.35f}, 0.4f, 0.12f)}},
            {.type = FxType::BossArrive,
             .camera = {.shake = 0.8f, .flash = {1, 0.1f, 0.2f, 1}, .flashFor = 0.3f},
             .sounds = {Play("alarm")}},
            {.type = FxType::SpikeSpawn, .code = &BattleView::SpikeSpawnFx},
            {.type = FxType::Ready, .sounds = {Play("power", 1.3f, 0.6f, 0)}},
            {.type = FxType::Warn, .sounds = {Play("alarm", 1.3f, 0.5f, 0.2f)}, .code = &BattleView::WarnFx},
            {.type = FxType::Interrupt,
             .pulses = {RingOf(2, 34, 0.6f, White), RingOf(1, 20, 0.45f, Tinted())},
             .burst = BurstOf(50, 40, Tinted(0.4f), 0.9f, 1.1f),
             .camera = {.shake = 0.7f, .kick = 0.012f, .flash = {1, 1, 1, 1}, .flashFor = 0.35f, .hitStop = 0.09f},
             .sounds = {Play("power", 0.8f, 0.9f, 0)}},
            {.type = FxType::PhaseShift,
             .pulses = {RingOf(3, 80, 0.9f, Rgb(255, 80, 110)), RingOf(2, 55, 0.7f, White)},
             .camera = {.shake = 1, .kick = 0.02f, .flash = {1, 0.25f, 0.3f, 1}, .flashFor = 0.5f, .slowScale = 0.4f,
                        .slowFor = 0.5f},
             .sounds = {Play("alarm"), Play("bigboom", 0.7f, 0.7f, 0)}},
            {.type = FxType::Swap,
             .pulses = {RingOf(9, 1, 0.35f, Tinted(), true), FlashOf(3, 7, 0.25f, Tinted(), true)},
             .sounds = {Play("zap", 0.6f, 0.5f, 0.1f)}},
            {.type = FxType::Revive,
             .pulses = {RingOf(12, 1, 0.6f, Tinted(), true)},
             .burst = BurstOf(20, 14, Tinted(), 0.6f, 0.8f),
             .sounds = {Play("power", 0.6f, 0.6f, 0)}},
            {.type = FxType::GenBreak,
             .pulses = {RingOf(1, 26, 0.5f, Rgb(120, 190, 255), true), FlashOf(5, 12, 0.3f, Rgb(200, 230, 255), true)},
             .burst = BurstOf(40, 36, Rgb(140, 200, 255), 0.8f, 1),
             .camera = {.shake = 0.5f, .flash = {0.4f, 0.7f, 1, 1}, .flashFor = 0.25f, .scaled = true},
             .sounds = {Play("power", 1.1f, 0.8f, 0)}},
            {.type = FxType::Deflect,
             .pulses = {FlashOf(0.8f, 2.2f, 0.15f, Rgb(150, 210, 255), true)},
             .code = &BattleView::DeflectFx},
            {.type = FxType::ChargeFire,
             .pulses = {FlashOf(6, 16, 0.3f, Rgb(255, 240, 160))},
             .pillar = {.dur = 0.35f, .atTurret = true},
             .camera = {.shake = 1, .kick = 0.02f, .flash = {1, 0.9f, 0.4f, 1}, .flashFor = 0.5f},
             .sounds = {Play("bigboom", 1.1f, 0.9f, 0)}},
            {.type = FxType::Egg,
             .pulses = {RingOf(1, 16, 0.45f, Rgb(255, 240, 160), true), FlashOf(5, 10, 0.3f, Rgb(255, 250, 220), true)},
             .camera = {.kick = 0.006f, .flash = {255 / 255.0f, 240 / 255.0f, 190 / 255.0f, 1}, .flashFor = 0.18f,
                        .scaled = true},
             .sounds = {Play("power", 1.25f, 1, 0)},
             .code = &BattleView::EggFx},
        }};
    }
    // True when every row stands at the index of its own type. It also catches a forgotten row:
    // the rows after it move up, and the unfilled last entry has the zero type, which does not
    // match its index. Adding an FxType therefore means adding a row at the same position.
    static constexpr bool InOrder() {
        const auto rows = Rows();
        for (size_t i = 0; i < rows.size(); i++)
            if (rows[i].type != static_cast<FxType>(i)) return false;
        return true;
    }
};

void BattleView::Handle(const Fx& f) {
    // A misplaced row would silently play another event's effects, so a wrong order stops the
    // build instead.
    static_assert(FxTable::InOrder(), "one row per FxType, in its order");
    static constexpr auto rows = FxTable::Rows();
    const auto index = static_cast<size_t>(f.type);
    // A type outside the table gets no effects but still reaches OnFx below.
    if (index < rows.size()) {
        const FxTable::Row& row = rows[index];
        const FxEvent e{f, {f.x, f.y}, Tint(f.tint, 255), Quiet ? 0.35f : 1.0f, PostFx::I};
        // Resolves a Paint for this event: the tint whitened by the row's amount, or the fixed
        // colour unchanged.
        const auto paint = [&](const Paint& c) { return c.tinted ? Mix(e.tint, c.white) : c.color; };
        for (const PulseRow& s : row.pulses) {
            if (s.dur <= 0) break;
            const Vec2 at = s.at.value_or(e.p);
            // For an explosion with a = 4 the ring grows from 0.3 x 4 = 1.2 to 1.25 x 4 = 5.
            const float r0 = s.r0ByA ? s.r0 * f.a : s.r0;
            const float r1 = s.r1ByA ? s.r1 * f.a : s.r1;
            if (s.ring) {
                Ring(at, r0, r1, s.dur, paint(s.paint), s.locked);
            } else {
                Flash(at, r0, r1, s.dur, paint(s.paint), s.locked);
            }
        }
        const BurstRow& burst = row.burst;
        if (burst.n > 0) Burst(burst.at.value_or(e.p), burst.n, burst.speed, paint(burst.paint), burst.life, burst.size);
        // The pillar starts at age 0, and DrawPillars removes it once it has reached its duration.
        if (row.pillar.dur > 0) pillars.push_back({row.pillar.atTurret ? Balance::PlayerX : f.x, 0, row.pillar.dur});
        if (row.code) (this->*row.code)(e);
        // Without a PostFx the camera part is skipped, while the sounds below still play.
        if (const CameraRow& c = row.camera; e.cam) {
            // In a Quiet view an explosion's shake of 0.32 becomes 0.112; rows that are not scaled
            // keep their full strength.
            const float k = c.scaled ? e.h : 1.0f;
            if (c.shake > 0) e.cam->Shake(c.shake * k);
            if (c.kick > 0) e.cam->Kick(c.kick * k);
            if (c.flashFor > 0) e.cam->Flash(c.flash, c.flashFor * k);
            if (c.hitStop > 0) e.cam->HitStop(c.hitStop);
            if (c.slowFor > 0) e.cam->SlowMo(c.slowScale, c.slowFor);
        }
        for (const SoundRow& s : row.sounds) {
            if (!s.name) break;
            // A fixed pitch takes no random number, so giving a sound a spread also shifts every
            // later draw of the view's generator.
            const float pitch = s.pitch.spread != 0 ? s.pitch.base + s.pitch.spread * R01() : s.pitch.base;
            Sound(s.name, pitch, s.volume, s.gap);
        }
    }
    // Called after the view's own effects. The test is needed because calling an empty
    // std::function throws.
    if (OnFx) OnFx(f);
}

// The rows that need code.

void BattleView::HitFx(const FxEvent& e) {
    // The value before the decrement is tested, so a budget of 40 lets exactly 40 hits through;
    // later ones get neither sparks nor sound.
    if (hitBudget-- < 1) return;
    // An a above 0.5 gets a fixed pink instead of the half-whitened tint.
    const Color32 c = e.f.a > 0.5f ? Rgb(255, 150, 255) : Mix(e.tint, 0.5f);
    for (int i = 0; i < 2; i++) {
        // Sideways speed is up to 7 either way and vertical speed from -12 to 2, so most sparks
        // fall away from the wall. Each value has its own statement because C++ leaves the
        // evaluation order of function arguments open, and the draws must come in a fixed order.
        const float vx = 14 * R01() - 7;
        const float vy = 14 * R01() - 12;
        const float life = 0.12f + 0.16f * R01();
        const float size = 0.5f + 0.4f * R01();
        sparks.Emit(e.p, {vx, vy}, life, size, c, 10, 0, 0);
    }
    Sound("hit", 0.9f + 0.4f * R01(), 0.25f, 0.05f);
}

void BattleView::DebrisFx(const FxEvent& e) {
    // Works like the hit budget. The lowered value also sets the amount of detail below, so a big
    // collapse thins out instead of stopping at once.
    if (debrisBudget-- < 1) return;
    const Color32 c = e.tint;
    // From a budget of 110 the first event sees 109. Three pieces each go to the first 49 events,
    // and one each to the remaining 61.
    const int n = debrisBudget > 60 ? 3 : 1;
    for (int i = 0; i < n; i++) {
        // Pieces start up to 0.3 from the event's position on both axes, so they do not all leave
        // from one point.
        const float px0 = 0.6f * R01() - 0.3f;
        const float py0 = 0.6f * R01() - 0.3f;
        const float vx = 18 * R01() - 9;
        const float vy = 17 * R01() - 4;
        const float life = 0.45f + 0.65f * R01();
        const float size = 0.35f + 0.35f * R01();
        const Color32 col = Mix(c, 0.35f * R01());
        const float spin = 18 * R01() - 9;
        debris.Emit(e.p + Vec2{px0, py0}, {vx, vy}, life, size, col, 34, 0.6f, spin);
    }
    // Reached by the first 29 events of a full budget of 110. The flash is locked and stays with
    // the wall as it scrolls.
    if (debrisBudget > 80) Flash(e.p, 0.9f, 1.5f, 0.12f, Mix(c, 0.5f, 150), true);
    Sound("break", 0.8f + 0.7f * R01(), 0.4f, 0.035f);
}

// Sparks fly to the gun; the camera flashes in the gate's colour and stops, unless Quiet.
void BattleView::GateBreakFx(const FxEvent& e) {
    const Vec2 gun = B->Gun();
    for (int i = 0; i < 14; i++) {
        const float sx = 14 * R01() - 7;
        const float sy = 4 * R01() - 2;
        const Vec2 start = e.p + Vec2{sx, sy};
        // Distance divided by lifetime: a spark 9 units from the gun flies at 20 units per second
        // and arrives just as its 0.45 s end.
        sparks.Emit(start, (gun - start) / 0.45f, 0.45f, 1.2f, Mix(e.tint, 0.2f), 0, 0, 0);
    }
    if (e.cam) {
        // The table holds fixed flash colours only, so the tinted flash is made here. The row
        // leaves flashFor at 0; setting it would start a second flash over this one.
        e.cam->Flash(ToFloat(e.tint), 0.22f * e.h);
        if (!Quiet) e.cam->HitStop(0.05f);
    }
}

void BattleView::CoinFx(const FxEvent& e) {
    for (int i = 0; i < 3; i++) {
        // A small fountain: up to 3 sideways and always 8 to 16 upwards. The coin's sound comes
        // from the table row.
        const float vx = 6 * R01() - 3;
        const float vy = 8 * R01() + 8;
        sparks.Emit(e.p, {vx, vy}, 0.6f, 0.9f, Rgb(255, 210, 60), 18, 0, 0);
    }
}

// A wingman's shot (a < 0) only flashes the wingmen, silently.
void BattleView::MuzzleFx(const FxEvent& e) {
    if (e.f.a < 0) {
        wingFlash = 0.05f;
        return;
    }
    // Set rather than added to, here and for recoil, so rapid fire restarts the kick instead of
    // building it up.
    muzzle = 0.05f;
    recoil = 1;
    Sound("shoot", 0.92f + 0.16f * R01(), 0.35f, 0.07f);
}

// The pitch climbs with a and stops at 1.6: a = 300 gives 1.5, and everything from 360 upwards
// sounds the same.
void BattleView::ComboFx(const FxEvent& e) { Sound("combo", 1 + std::min(e.f.a / 600, 0.6f), 0.6f, 0); }

void BattleView::SpikeSpawnFx(const FxEvent& e) {
    // Spikes may appear outside the view, so the flash is pulled to the nearest visible place: x =
    // -3 flashes at 1, and a height above the view at ViewHeight - 1.
    Flash({Clamp(e.f.x, 1.0f, 35.0f), std::min(e.f.y, ViewHeight - 1)}, 2, 4, 0.25f, e.tint);
    // An a above 0 sounds lower, at 1.2 instead of 1.6.
    Sound("deny", e.f.a > 0 ? 1.2f : 1.6f, 0.5f, 0.1f);
}

// A closing ring that lasts as long as the warning.
void BattleView::WarnFx(const FxEvent& e) { Ring(e.p, 5, 1, std::max(0.3f, 0.5f * e.f.a), e.tint, true); }

// Every deflection throws sparks, but the sound is rationed, since many bullets can bounce off in
// a short time.
void BattleView::DeflectFx(const FxEvent& e) {
    for (int i = 0; i < 3; i++) {
        const float vx = 18 * R01() - 9;
        const float vy = 12 * R01() - 14;
        sparks.Emit(e.p, {vx, vy}, 0.25f, 0.7f, Rgb(190, 225, 255), 10, 0, 0);
    }
    // Real time, so slow motion does not stretch the pause between sounds. After one at 10.00 the
    // next can come at 10.12 at the earliest.
    const float now = Time::UnscaledTime();
    if (now >= deflectSound) {
        deflectSound = now + 0.12f;
        Sound("deny", 2, 0.3f, 0.1f);
    }
}

// A ring of rainbow sparks, and sparks in pastel hues flying to the gun.
void BattleView::EggFx(const FxEvent& e) {
    // Hue advances by 1/24 per spark, so the colours cover the whole circle evenly, while
    // directions and lifetimes are random.
    for (int i = 0; i < 24; i++) {
        const float vx = 28 * R01() - 14;
        const float vy = 28 * R01() - 14;
        const float life = 0.3f + 0.3f * R01();
        sparks.Emit(e.p, {vx, vy}, life, 1, FromHsv(static_cast<float>(i) / 24, 0.6f, 1), 12, 0, 0);
    }
    const Vec2 gun = B->Gun();
    for (int j = 0; j < 16; j++) {
        const float sx = 6 * R01() - 3;
        const float sy = 4 * R01() - 2;
        const Vec2 start = e.p + Vec2{sx, sy};
        // Twice the distance per second over a life of 0.5 s covers the way exactly once, the same
        // rule as for a broken gate. The lower saturation of 0.45 makes these paler than the
        // ring's 0.6.
        sparks.Emit(start, (gun - start) * 2, 0.5f, 1.3f, FromHsv(static_cast<float>(j) / 16, 0.45f, 1), 0, 0, 0);
    }
    // Set to its full value each time, so a second egg restarts the flash and does not add to it.
    caliberFlash = 1;
}

}  // namespace lumo
