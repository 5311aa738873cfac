/*
 * Draws the icons as signed distances, negative inside, in a unit square with y up. Each icon
 * function builds its picture from capsules, discs, boxes and polygons and combines them: a
 * minimum adds a shape, a maximum with a negated distance removes one, so a later union can refill
 * what an earlier cut took away. One constant table maps names to these functions, and the lookups
 * at the end read only that table.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "view/TexGen.h"

namespace lumo::TexGen {

namespace {

constexpr float Pi = 3.14159265358979f;

// c is the centre and h the half extents. Past a corner the larger axis wins, so a point 0.03 and
// 0.04 beyond it measures 0.04 instead of 0.05; a rectangle grown by subtracting from the result
// therefore keeps square corners.
float Rect(Vec2 p, Vec2 c, Vec2 h) { return std::max(std::abs(p.x - c.x) - h.x, std::abs(p.y - c.y) - h.y); }
float Union(float a, float b) { return std::min(a, b); }
float Cut(float a, float b) { return std::max(a, -b); }
// Keeps a band of depth t just inside the outline: with t = 0.09, x = -0.05 gives -0.04 (solid)
// and x = -0.2 gives 0.11 (hollow).
float Shell(float x, float t) { return std::max(x, -(x + t)); }
// w is half the stroke, so the band runs from radius - w to radius + w.
float RingAround(Vec2 p, Vec2 c, float radius, float w) { return std::abs((p - c).Magnitude() - radius) - w; }

float Gift(Vec2 p) {
    const float box = Rect(p, V(0.5f, 0.34f), V(0.32f, 0.24f));
    const float lid = Rect(p, V(0.5f, 0.66f), V(0.38f, 0.07f));
    // The ribbon is a slot 0.07 wide cut through box and lid. The bow loops are joined afterwards,
    // because they reach past the middle (x = 0.51 and 0.49) and the slot would slice them.
    float d = Cut(Union(box, lid), std::abs(p.x - 0.5f) - 0.035f);
    d = Union(d, std::abs(Circle(p, V(0.4f, 0.82f), 0.08f)) - 0.03f);
    return Union(d, std::abs(Circle(p, V(0.6f, 0.82f), 0.08f)) - 0.03f);
}

float Wingman(Vec2 p) {
    const std::array<Vec2, 4> lead{V(0.5f, 0.9f), V(0.36f, 0.3f), V(0.5f, 0.4f), V(0.64f, 0.3f)};
    const std::array<Vec2, 4> left{V(0.18f, 0.62f), V(0.08f, 0.2f), V(0.18f, 0.28f), V(0.28f, 0.2f)};
    const std::array<Vec2, 4> right{V(0.82f, 0.62f), V(0.72f, 0.2f), V(0.82f, 0.28f), V(0.92f, 0.2f)};
    return Union(Union(Poly(p, lead), Poly(p, left)), Poly(p, right));
}

float Pierce(Vec2 p) {
    const std::array<Vec2, 3> tip{V(0.5f, 0.95f), V(0.3f, 0.66f), V(0.7f, 0.66f)};
    float d = Seg(p, V(0.5f, 0.1f), V(0.5f, 0.7f), 0.05f);
    d = Union(d, Poly(p, tip));
    d = Union(d, Seg(p, V(0.12f, 0.42f), V(0.36f, 0.42f), 0.05f));
    return Union(d, Seg(p, V(0.64f, 0.42f), V(0.88f, 0.42f), 0.05f));
}

float Cart(Vec2 p) {
    const std::array<Vec2, 4> basket{V(0.22f, 0.7f), V(0.86f, 0.7f), V(0.76f, 0.36f), V(0.3f, 0.36f)};
    float d = Poly(p, basket);
    d = Union(d, Seg(p, V(0.08f, 0.82f), V(0.2f, 0.82f), 0.035f));
    d = Union(d, Seg(p, V(0.2f, 0.82f), V(0.3f, 0.36f), 0.035f));
    d = Union(d, Circle(p, V(0.36f, 0.2f), 0.07f));
    return Union(d, Circle(p, V(0.7f, 0.2f), 0.07f));
}

float Overdrive(Vec2 p) {
    const std::array<Vec2, 8> flame{V(0.5f, 0.96f), V(0.76f, 0.56f), V(0.62f, 0.6f), V(0.7f, 0.3f),
                                    V(0.5f, 0.04f), V(0.3f, 0.3f),   V(0.38f, 0.6f), V(0.24f, 0.56f)};
    return Poly(p, flame);
}

float Missile(Vec2 p) {
    const std::array<Vec2, 3> nose{V(0.56f, 0.72f), V(0.72f, 0.56f), V(0.84f, 0.84f)};
    // The closing edge crosses two others, at (0.27, 0.35) and (0.35, 0.27), which splits the
    // outline into three triangles. The even-odd test in Poly fills all three; reordering the
    // points would change the picture.
    const std::array<Vec2, 5> fins{V(0.2f, 0.42f), V(0.34f, 0.5f), V(0.2f, 0.2f), V(0.5f, 0.34f), V(0.42f, 0.2f)};
    float d = Seg(p, V(0.36f, 0.36f), V(0.62f, 0.62f), 0.105f);
    d = Union(d, Poly(p, nose));
    return Union(d, Poly(p, fins));
}

float Rapid(Vec2 p) {
    float d = Seg(p, V(0.22f, 0.5f), V(0.5f, 0.78f), 0.06f);
    d = Union(d, Seg(p, V(0.78f, 0.5f), V(0.5f, 0.78f), 0.06f));
    d = Union(d, Seg(p, V(0.22f, 0.2f), V(0.5f, 0.48f), 0.06f));
    return Union(d, Seg(p, V(0.78f, 0.2f), V(0.5f, 0.48f), 0.06f));
}

float Orbital(Vec2 p) {
    float d = Seg(p, V(0.5f, 0.42f), V(0.5f, 0.95f), 0.05f);
    d = Union(d, Seg(p, V(0.1f, 0.42f), V(0.3f, 0.42f), 0.035f));
    d = Union(d, Seg(p, V(0.7f, 0.42f), V(0.9f, 0.42f), 0.035f));
    d = Union(d, RingAround(p, V(0.5f, 0.42f), 0.26f, 0.035f));
    return Union(d, Circle(p, V(0.5f, 0.42f), 0.07f));
}

float Laser(Vec2 p) {
    float d = Seg(p, V(0.5f, 0.1f), V(0.5f, 0.62f), 0.055f);
    d = Union(d, Circle(p, V(0.5f, 0.7f), 0.12f));
    for (int k = 0; k < 8; k++) {
        const float a = static_cast<float>(k) * Pi / 4.0f;
        const float c = std::cos(a), s = std::sin(a);
        d = Union(d, Seg(p, V(0.5f + 0.18f * c, 0.7f + 0.18f * s), V(0.5f + 0.27f * c, 0.7f + 0.27f * s), 0.028f));
    }
    return d;
}

float Pause(Vec2 p) {
    return Union(Seg(p, V(0.36f, 0.26f), V(0.36f, 0.74f), 0.07f), Seg(p, V(0.64f, 0.26f), V(0.64f, 0.74f), 0.07f));
}

float Star(Vec2 p) {
    std::array<Vec2, 10> pts{};
    for (int l = 0; l < 10; l++) {
        const float a = static_cast<float>(l) * Pi / 5.0f + Pi / 2.0f;
        // Even points are tips and odd ones the inner corners; with the quarter turn in a, point 0
        // is the top tip at (0.5, 0.96).
        const float r = l % 2 == 0 ? 0.46f : 0.2f;
        pts[l] = V(0.5f + std::cos(a) * r, 0.5f + std::sin(a) * r);
    }
    return Poly(p, pts);
}

float Coin(Vec2 p) {
    std::array<Vec2, 6> hex{};
    for (int l = 0; l < 6; l++) {
        const float a = static_cast<float>(l) * Pi / 3.0f + Pi / 6.0f;
        hex[l] = V(0.5f + std::cos(a) * 0.42f, 0.5f + std::sin(a) * 0.42f);
    }
    float d = Shell(Poly(p, hex), 0.09f);
    d = Union(d, Seg(p, V(0.5f, 0.32f), V(0.5f, 0.68f), 0.045f));
    d = Union(d, Seg(p, V(0.4f, 0.6f), V(0.6f, 0.6f), 0.035f));
    return Union(d, Seg(p, V(0.4f, 0.4f), V(0.6f, 0.4f), 0.035f));
}

float Plasma(Vec2 p) {
    const Vec2 q = p - V(0.5f, 0.5f);
    // Stretching y turns the circle into an ellipse reaching 0.4 sideways and about 0.15 up and
    // down. The result is no true distance: the stroke is 0.08 thick at the sides but only about
    // 0.03 at top and bottom.
    const float sy = 2.6f * q.y;
    const float orbit = std::abs(std::sqrt(q.x * q.x + sy * sy) - 0.4f) - 0.04f;
    return Union(orbit, Circle(p, V(0.5f, 0.5f), 0.2f));
}

float Lightning(Vec2 p) {
    const std::array<Vec2, 6> bolt{V(0.6f, 0.92f), V(0.24f, 0.46f), V(0.46f, 0.46f),
                                   V(0.36f, 0.08f), V(0.78f, 0.58f), V(0.54f, 0.58f)};
    return Poly(p, bolt);
}

float Shield(Vec2 p) {
    const std::array<Vec2, 6> crest{V(0.5f, 0.94f), V(0.84f, 0.8f), V(0.84f, 0.48f),
                                    V(0.5f, 0.06f), V(0.16f, 0.48f), V(0.16f, 0.8f)};
    return Union(Shell(Poly(p, crest), 0.1f), Circle(p, V(0.5f, 0.56f), 0.1f));
}

float Freeze(Vec2 p) {
    const Vec2 c = V(0.5f, 0.5f);
    float d = 1e9f;
    for (int j = 0; j < 3; j++) {
        const float a = static_cast<float>(j) * Pi / 3.0f + Pi / 2.0f;
        const Vec2 dir = V(std::cos(a), std::sin(a));
        d = Union(d, Seg(p, c - dir * 0.42f, c + dir * 0.42f, 0.04f));
        for (float s : {-1.0f, 1.0f}) {
            const Vec2 b = c + dir * (0.3f * s);
            // s * dir plus or minus its perpendicular leans both barbs outwards at 45 degrees. For
            // j = 0 and s = 1 they run from (0.5, 0.8) to (0.4, 0.9) and (0.6, 0.9).
            d = Union(d, Seg(p, b, b + V(s * dir.x - dir.y, dir.x + s * dir.y) * 0.1f, 0.03f));
            d = Union(d, Seg(p, b, b + V(dir.y + s * dir.x, s * dir.y - dir.x) * 0.1f, 0.03f));
        }
    }
    return d;
}

float Back(Vec2 p) {
    return Union(Seg(p, V(0.62f, 0.2f), V(0.32f, 0.5f), 0.065f), Seg(p, V(0.62f, 0.8f), V(0.32f, 0.5f), 0.065f));
}

float Shrapnel(Vec2 p) {
    const std::array<Vec2, 3> up{V(0.5f, 0.92f), V(0.42f, 0.56f), V(0.58f, 0.56f)};
    const std::array<Vec2, 3> left{V(0.12f, 0.74f), V(0.32f, 0.46f), V(0.42f, 0.58f)};
    const std::array<Vec2, 3> right{V(0.88f, 0.74f), V(0.68f, 0.46f), V(0.58f, 0.58f)};
    float d = Circle(p, V(0.5f, 0.3f), 0.13f);
    d = Union(d, Poly(p, up));
    d = Union(d, Poly(p, left));
    return Union(d, Poly(p, right));
}

float Emp(Vec2 p) {
    const float r = (p - V(0.5f, 0.5f)).Magnitude();
    return Union(Union(std::abs(r - 0.38f) - 0.035f, std::abs(r - 0.22f) - 0.035f), r - 0.08f);
}

float Wrench(Vec2 p) {
    const float handle = Seg(p, V(0.26f, 0.26f), V(0.66f, 0.66f), 0.07f);
    const float head = Cut(Circle(p, V(0.72f, 0.72f), 0.18f), Seg(p, V(0.74f, 0.74f), V(0.95f, 0.95f), 0.07f));
    // The handle is joined after the cut, because its round end overlaps the slot in the head and
    // would be shaved by it.
    return Union(handle, head);
}

float Gear(Vec2 p) {
    float d = RingAround(p, V(0.5f, 0.5f), 0.24f, 0.09f);
    for (int i = 0; i < 8; i++) {
        const float a = static_cast<float>(i) * Pi / 4.0f;
        const float c = std::cos(a), s = std::sin(a);
        d = Union(d, Seg(p, V(0.5f + 0.32f * c, 0.5f + 0.32f * s), V(0.5f + 0.4f * c, 0.5f + 0.4f * s), 0.055f));
    }
    return d;
}

float Multi(Vec2 p) {
    float d = Seg(p, V(0.2f, 0.3f), V(0.34f, 0.58f), 0.085f);
    d = Union(d, Seg(p, V(0.5f, 0.36f), V(0.5f, 0.74f), 0.085f));
    return Union(d, Seg(p, V(0.8f, 0.3f), V(0.66f, 0.58f), 0.085f));
}

// A hand pointing up: the index finger, three fingers folded over the palm, the thumb.
float Hand(Vec2 p) {
    float d = Seg(p, V(0.42f, 0.5f), V(0.42f, 0.9f), 0.075f);
    d = Union(d, Seg(p, V(0.56f, 0.48f), V(0.56f, 0.6f), 0.07f));
    d = Union(d, Seg(p, V(0.69f, 0.46f), V(0.69f, 0.56f), 0.065f));
    d = Union(d, Seg(p, V(0.8f, 0.43f), V(0.8f, 0.5f), 0.055f));
    d = Union(d, Seg(p, V(0.3f, 0.36f), V(0.2f, 0.52f), 0.065f));
    return Union(d, Rect(p, V(0.57f, 0.3f), V(0.19f, 0.15f)) - 0.06f);
}

float Lock(Vec2 p) {
    const float body = Rect(p, V(0.5f, 0.34f), V(0.26f, 0.2f));
    const float keyhole = Union(Circle(p, V(0.5f, 0.38f), 0.055f), Seg(p, V(0.5f, 0.38f), V(0.5f, 0.24f), 0.03f));
    // The maximum keeps only the part of the ring above y = 0.62. The legs stand at 0.5 ± 0.16
    // with the same half stroke, so they continue the ring without a step, and they start inside
    // the body, whose top is at 0.54.
    float shackle = std::max(RingAround(p, V(0.5f, 0.62f), 0.16f, 0.05f), 0.62f - p.y);
    shackle = Union(shackle, Seg(p, V(0.34f, 0.5f), V(0.34f, 0.62f), 0.05f));
    shackle = Union(shackle, Seg(p, V(0.66f, 0.5f), V(0.66f, 0.62f), 0.05f));
    return Union(Cut(body, keyhole), shackle);
}

struct IconEntry {
    std::string_view name;
    float (*sdf)(Vec2);
};

// A new icon needs its function above, a row here and a higher count. Too high a count still
// compiles and leaves a row with a null sdf. Names must be unique, as the first match wins.
constexpr std::array<IconEntry, 24> Icons{{
    {"Gift", Gift},       {"Wingman", Wingman}, {"Pierce", Pierce},     {"Cart", Cart},
    {"Overdrive", Overdrive}, {"Missile", Missile}, {"Rapid", Rapid},   {"Orbital", Orbital},
    {"Laser", Laser},     {"Pause", Pause},     {"Star", Star},         {"Coin", Coin},
    {"Plasma", Plasma},   {"Lightning", Lightning}, {"Shield", Shield}, {"Freeze", Freeze},
    {"Back", Back},       {"Shrapnel", Shrapnel}, {"Emp", Emp},         {"Wrench", Wrench},
    {"Gear", Gear},       {"Multi", Multi},       {"Hand", Hand},       {"Lock", Lock},
}};

}  // namespace

// Projects p on the line, clamps to the ends and measures from there, so the ends are round. From
// (0, 0) to (1, 0) with r = 0.1, p = (1.3, 0.4) clamps to the far end at distance 0.5 and returns
// 0.4.
float Seg(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = Vec2::Dot(ba, ba);
    // A zero-length segment is a disc; dividing by zero would poison the whole icon with NaN.
    const float t = len2 > 0.0f ? Clamp01(Vec2::Dot(pa, ba) / len2) : 0.0f;
    return (pa - ba * t).Magnitude() - r;
}

float Circle(Vec2 p, Vec2 c, float r) { return (p - c).Magnitude() - r; }

// Takes the size from the nearest edge and the sign from an even-odd count of the edges to the
// right of p. The outline closes itself, may be concave and may run either way round. In a unit
// square, (0.5, 0.25) has one edge to its right, so the result is -0.25.
float Poly(Vec2 p, std::span<const Vec2> v) {
    // Far outside, so a union ignores it; returning here also keeps n - 1 below from wrapping.
    if (v.empty()) return 1e9f;
    float best = 1e30f;
    bool inside = false;
    const size_t n = v.size();
    for (size_t i = 0, j = n - 1; i < n; j = i, i++) {
        const Vec2 e = v[i] - v[j];
        const Vec2 w = p - v[j];
        const float len2 = Vec2::Dot(e, e);
        const float t = len2 > 0.0f ? Clamp01(Vec2::Dot(w, e) / len2) : 0.0f;
        best = std::min(best, (w - e * t).SqrMagnitude());
        // An edge counts when p.y is at or above its lower end and below its upper one, so a
        // corner the outline passes through is not counted twice. A level edge fails this test,
        // which keeps the division from a zero height.
        if ((p.y < v[j].y) != (p.y < v[i].y) &&
            p.x < v[i].x + (p.y - v[i].y) * (v[j].x - v[i].x) / (v[j].y - v[i].y)) {
            inside = !inside;
        }
    }
    const float d = std::sqrt(best);
    return inside ? -d : d;
}

// Names match exactly, case included, so a misspelt one quietly draws the disc; HasIcon tells the
// two apart.
float IconSdf(std::string_view name, Vec2 p) {
    for (const IconEntry& e : Icons) {
        if (e.name == name) return e.sdf(p);
    }
    return Circle(p, V(0.5f, 0.5f), 0.3f);
}

bool HasIcon(std::string_view name) {
    return std::any_of(Icons.begin(), Icons.end(), [&](const IconEntry& e) { return e.name == name; });
}

std::vector<std::string> IconNames() {
    std::vector<std::string> names;
    names.reserve(Icons.size());
    for (const IconEntry& e : Icons) names.emplace_back(e.name);
    return names;
}

}  // namespace lumo::TexGen
