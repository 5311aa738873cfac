// The wall: one texel per cell (rgb = tint, alpha = kind * 16 + hot * 8 + level), drawn as glowing
// neon blocks on the grid quad. Output is premultiplied: the block body hides what is behind it,
// while rims and glows may shine brighter than the body is opaque, so the bloom picks them up.
// Every shape is a distance in cell units, smoothed over one pixel (fwidth), so edges stay crisp
// at every resolution; no geometry per cell. _PhaseOut is the phase cells' cycle (they fade to a
// ghost while they cannot be hit); _Blink is the boss band out of phase (it flickers, never faster
// than 3 Hz: a large area changing faster is a photosensitivity hazard). _Calm (reduce flashing)
// stills every strobe and flicker: the band becomes a steady ghost.
@blend one oneminussrcalpha
@vertex
#version 300 es
in vec3 a_position;
in vec2 a_uv;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
@fragment
#version 300 es
precision highp float;
precision highp int;
in vec2 v_uv;
uniform highp sampler2D _MainTex;
uniform vec4 _Size;       // columns, rows, 1 / columns, 1 / rows
uniform vec4 _Ambient;    // the chapter's light
uniform vec4 _BossRows;   // first boss row, last boss row + 1
uniform float _BossShift; // the boss band's sideways offset in columns
uniform float _T;         // scaled seconds
uniform float _Frozen;    // 0..1
uniform float _PhaseOut;  // 0..1
uniform float _Blink;     // 0..1
uniform float _Calm;      // 0 or 1
uniform float _Cues;      // 0 or 1: every kind carries its own mark, so colour is never the only cue
out vec4 fragColor;

const int Data = 1, Armor = 2, Bomb = 3, Credit = 4, Gate = 5, Core = 6, Shell = 7, Regen = 8,
          Reflect = 9, Generator = 10, Turret = 11, Fuse = 12, Phase = 13, Egg = 14, Shielded = 15;

bool InBand(float row) { return row >= _BossRows.x && row < _BossRows.y; }

vec4 Texel(ivec2 c) {
    if (c.x < 0 || c.y < 0 || c.x >= int(_Size.x) || c.y >= int(_Size.y)) return vec4(0.0);
    return texelFetch(_MainTex, c, 0);
}

int KindOf(vec4 t) { return int(t.a * 255.0 + 0.5) >> 4; }

// The cell under grid point g (boss rows slide by _BossShift).
ivec2 CellAt(vec2 g) {
    float row = floor(g.y);
    float x = InBand(row) ? g.x - _BossShift : g.x;
    return ivec2(int(floor(x)), int(row));
}

float Hash(ivec2 c, uint k) {
    uint h = uint(c.x) * 0x8da6b343u ^ uint(c.y) * 0xd8163841u ^ k * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffffu) / 65535.0;
}

float Box(vec2 p, vec2 b, float r) {
    vec2 d = abs(p) - b + r;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
}

float Seg(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}

// Flat-topped hexagon of inner radius r.
float Hex(vec2 p, float r) {
    const vec3 k = vec3(-0.866025404, 0.5, 0.577350269);
    p = abs(p.yx);
    p -= 2.0 * min(dot(k.xy, p), 0.0) * k.xy;
    p -= vec2(clamp(p.x, -k.z * r, k.z * r), r);
    return length(p) * sign(p.y);
}

// Distance to the nearest edge of a honeycomb of unit cells (0 on an edge).
float Honeycomb(vec2 p) {
    const vec2 s = vec2(1.0, 1.7320508);
    vec4 c = floor(vec4(p, p - vec2(0.5, 1.0)) / s.xyxy) + 0.5;
    vec4 h = vec4(p - c.xy * s, p - (c.zw + 0.5) * s);
    vec2 q = abs(dot(h.xy, h.xy) < dot(h.zw, h.zw) ? h.xy : h.zw);
    return 0.5 - max(dot(q, s * 0.5), q.x);
}

// A point on the square of half size 0.55 around the cell's centre, t = 0..1 once around.
vec2 RimPoint(float t) {
    float u = fract(t) * 4.0, f = fract(u) * 1.1 - 0.55;
    if (u < 1.0) return vec2(f, -0.55);
    if (u < 2.0) return vec2(0.55, f);
    if (u < 3.0) return vec2(-f, 0.55);
    return vec2(-0.55, -f);
}

vec3 Hue(float h) {
    return clamp(abs(fract(h + vec3(0.0, 2.0, 1.0) / 3.0) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

// The mark of a kind, a distance in cell units (large where it has none): each kind its own shape.
float Mark(int kind, vec2 p) {
    vec2 a = abs(p);
    if (kind == Data) return length(p) - 0.05;
    if (kind == Armor) return abs(max(a.x, a.y) - 0.16);
    if (kind == Bomb) return min(abs(p.x - p.y), abs(p.x + p.y)) * 0.7071 + max(max(a.x, a.y) - 0.2, 0.0);
    if (kind == Credit) return max(a.x - 0.0, a.y - 0.2);
    if (kind == Regen) return min(max(a.x - 0.2, a.y), max(a.x, a.y - 0.2));
    if (kind == Reflect) return abs(p.x + p.y) * 0.7071 + max(max(a.x, a.y) - 0.22, 0.0);
    if (kind == Turret) return max(abs(p.x) * 0.866 + p.y * 0.5, -p.y) - 0.1;
    if (kind == Fuse) return max(abs(a.y - 0.09), a.x - 0.2);
    if (kind == Phase) return abs(length(p) - 0.17);
    if (kind == Shielded) return abs(Hex(p, 0.18));
    return 1e3;
}

// 1 inside a band of half width w around a distance of 0, smoothed over the pixel size px.
float Line(float d, float w, float px) { return 1.0 - smoothstep(w - px * 0.5, w + px * 0.5, abs(d)); }
// 1 inside (d < 0), smoothed over one pixel.
float Fill(float d, float px) { return clamp(0.5 - d / px, 0.0, 1.0); }

void main() {
    vec2 g = v_uv * _Size.xy;
    vec2 fw = fwidth(g);
    float px = max(max(fw.x, fw.y), 1e-4);  // one pixel in cell units
    float row = floor(g.y);
    bool band = InBand(row);
    float x = band ? g.x - _BossShift : g.x;
    ivec2 c = ivec2(int(floor(x)), int(row));
    vec4 t = Texel(c);
    if (t.a == 0.0) {
        fragColor = vec4(0.0);
        return;
    }
    int code = int(t.a * 255.0 + 0.5);
    int kind = code >> 4;
    float hot = float((code >> 3) & 1);
    float f = float(max((code & 7) - 1, 0)) / 6.0;  // 0 = nearly destroyed, 1 = whole
    vec3 tint = t.rgb;
    vec3 amb = _Ambient.rgb;
    vec2 p = vec2(fract(x), fract(g.y)) - 0.5;
    float time = _T;

    // Slabs (gates, cores, generators) and the boss's hull are one panel: no inner edges towards
    // neighbours of the same look.
    bool merged = kind == Gate || kind == Core || kind == Generator || kind == Shell;
    float gap = max(0.065, px * 0.75);
    vec2 lo = vec2(-0.5 + gap), hi = vec2(0.5 - gap);
    if (merged) {
        vec4 l = Texel(c + ivec2(-1, 0)), r = Texel(c + ivec2(1, 0));
        vec4 u = Texel(CellAt(g + vec2(0.0, 1.0))), d = Texel(CellAt(g - vec2(0.0, 1.0)));
        if (KindOf(l) == kind && distance(l.rgb, tint) < 0.01) lo.x = -1.5;
        if (KindOf(r) == kind && distance(r.rgb, tint) < 0.01) hi.x = 1.5;
        if (KindOf(d) == kind && distance(d.rgb, tint) < 0.01) lo.y = -1.5;
        if (KindOf(u) == kind && distance(u.rgb, tint) < 0.01) hi.y = 1.5;
    }
    float radius = merged ? 0.28 : 0.17;
    float dist = Box(p - (lo + hi) * 0.5, (hi - lo) * 0.5, radius);
    if (kind == Egg) dist = (length(p / vec2(0.36 - 0.08 * p.y, 0.45)) - 1.0) * 0.36;

    float cov = Fill(dist, px);
    float e = -dist;  // depth inside the shape
    float lit = mix(0.42, 1.0, f);
    float rimW = max(kind == Armor ? 0.15 : (merged ? 0.13 : 0.1), px * 1.25);
    float rim = cov * (1.0 - smoothstep(rimW - px * 0.5, rimW + px * 0.5, e));
    float inner = exp(-max(e, 0.0) * 10.0);

    // The common block: a dark glassy body lighter at the top, a glow just inside a bright rim,
    // and a top edge that catches the chapter's light.
    vec3 body = tint * (0.2 + 0.14 * (p.y + 0.5)) * lit + tint * inner * 0.38 * lit;
    vec3 rimC = mix(tint, vec3(1.0), 0.2) * (0.7 + 0.5 * lit);
    float topEdge = rim * smoothstep(0.05, 0.45, p.y);
    float alpha = 0.9;

    if (kind == Data) {
        float chip = Line(Box(p, vec2(0.15), 0.05), 0.02, px);
        body += tint * chip * 0.28 * lit;
    } else if (kind == Armor) {
        vec3 steel = vec3(0.72, 0.78, 0.9);
        body = mix(body, steel * (0.12 + 0.1 * (p.y + 0.5)) * lit, 0.6);
        rimC = mix(tint, steel, 0.5) * (0.45 + 0.3 * lit);
        float brushed = smoothstep(0.3, 0.5, abs(fract((p.x - p.y) * 2.5) - 0.5));
        body += steel * brushed * 0.06;
        vec2 q = abs(p) - vec2(0.24);
        body += steel * Fill(length(q) - 0.05, px) * 0.45 * lit;
    } else if (kind == Bomb) {
        float pulse = 0.5 + 0.5 * sin(time * 9.0 + Hash(c, 1u) * 6.2832);
        vec3 fire = vec3(1.0, 0.32, 0.08);
        body *= 0.6;
        float orb = Fill(length(p) - (0.2 + 0.03 * pulse), px);
        body += mix(fire, vec3(1.0, 0.9, 0.6), exp(-length(p) * 14.0)) * orb * (0.8 + 0.6 * pulse);
        body += fire * Line(length(p) - 0.3, 0.025, px) * 0.8;
        body += fire * exp(-length(p) * 6.0) * 0.25 * pulse;
    } else if (kind == Credit) {
        vec3 gold = mix(tint, vec3(1.0, 0.82, 0.25), 0.5);
        float coin = Fill(length(p) - 0.31, px);
        float sheen = smoothstep(0.12, 0.0, abs(fract((g.x + g.y) * 0.07 - time * 0.45) - 0.5));
        body = gold * (0.14 + 0.1 * (p.y + 0.5)) * lit;
        body += gold * coin * (0.55 + 0.3 * p.y) * lit;
        body -= gold * Line(length(p) - 0.22, 0.022, px) * coin * 0.35;
        body += vec3(1.0, 0.95, 0.75) * Fill(Box(p, vec2(0.035, 0.14), 0.02), px) * 0.8;
        body += vec3(1.0) * sheen * cov * 0.35;
        rimC = mix(gold, vec3(1.0), 0.35);
    } else if (kind == Gate) {
        float scan = pow(0.5 + 0.5 * sin((g.y * 2.0 - time * 3.0) * 6.2832), 6.0);
        body = tint * (0.1 + 0.06 * (p.y + 0.5)) + tint * inner * 0.7;
        body += tint * scan * 0.22 * lit;
        rimC = mix(tint, vec3(1.0), 0.3) * (0.8 + 0.4 * lit);
        alpha = 0.82;
    } else if (kind == Core) {
        float pulse = 0.5 + 0.5 * sin(time * 6.0);
        float cells = Line(Honeycomb(g * vec2(2.2, 2.2)), 0.05, px * 2.2);
        body = tint * (0.2 + 0.18 * pulse) * lit + tint * inner * 0.6;
        body += mix(tint, vec3(1.0, 0.8, 0.6), 0.4) * cells * 0.3 * lit;
    } else if (kind == Shell) {
        // Armour plating: one hull etched with hexagons, each cell dimming with its own damage.
        float plates = Line(Honeycomb(g * 1.3), 0.05, px * 1.3);
        body = tint * (0.13 + 0.1 * (p.y + 0.5)) * lit + tint * inner * 0.5 * lit;
        body += mix(tint, vec3(1.0), 0.2) * plates * 0.32 * lit;
    } else if (kind == Regen) {
        float pulse = 0.5 + 0.5 * sin(time * 4.0 + Hash(c, 2u) * 6.2832);
        vec3 life = mix(tint, vec3(0.55, 1.0, 0.6), 0.5);
        float plus = min(Box(p, vec2(0.22, 0.06), 0.02), Box(p, vec2(0.06, 0.22), 0.02));
        body += life * Fill(plus, px) * (0.6 + 0.5 * pulse);
        body += life * exp(-length(p) * 7.0) * 0.25 * pulse;
    } else if (kind == Reflect) {
        vec3 silver = mix(tint, vec3(0.9, 0.95, 1.0), 0.55);
        float stripes = Line(fract(p.x + p.y + 0.5 + 0.25) - 0.5, 0.05, px) + Line(p.x + p.y - 0.3, 0.03, px);
        float sweep = smoothstep(0.1, 0.0, abs(fract((g.x - g.y) * 0.05 + time * 0.6) - 0.5));
        body = silver * (0.14 + 0.12 * (p.x - p.y + 1.0) * 0.5) * lit;
        body += silver * min(stripes, 1.0) * 0.45 * cov;
        body += vec3(1.0) * sweep * cov * 0.4;
        rimC = mix(silver, vec3(1.0), 0.45);
    } else if (kind == Generator) {
        float rings = pow(0.5 + 0.5 * sin(length(p) * 26.0 - time * 8.0), 5.0);
        body = tint * 0.14 * lit + tint * inner * 0.6;
        body += mix(tint, vec3(0.8, 0.95, 1.0), 0.4) * rings * (1.0 - smoothstep(0.25, 0.5, length(p))) * 0.5;
    } else if (kind == Turret) {
        float pulse = 0.5 + 0.5 * sin(time * 7.0 + Hash(c, 3u) * 6.2832);
        vec3 red = vec3(1.0, 0.22, 0.3);
        body *= 0.7;
        body += red * Fill(Seg(p, vec2(0.0), vec2(0.0, -0.4)) - 0.06, px) * 0.7;
        body += mix(red, vec3(1.0, 0.85, 0.8), 0.3 * pulse) * Fill(length(p) - 0.17, px) * (0.7 + 0.5 * pulse);
        body += red * Line(length(p) - 0.27, 0.02, px) * 0.6;
    } else if (kind == Fuse) {
        float stripe = step(0.5, fract((g.x + g.y) * 1.4 - time * 0.8));
        vec3 warn = mix(tint, vec3(1.0, 0.85, 0.1), 0.4);
        body = mix(warn * 0.08, warn * 0.42, stripe) * lit + warn * inner * 0.3;
        rimC = mix(warn, vec3(1.0), 0.25);
    } else if (kind == Phase) {
        // Solid with a slow interference shimmer while tangible; a dashed ghost while out.
        float wave = 0.5 + 0.5 * sin(time * 3.0 + g.x * 0.35 + g.y * 0.2);
        body *= mix(0.8 + 0.3 * wave, 0.25, _PhaseOut);
        body += tint * Line(sin((p.x + p.y) * 9.0 + time * 2.0), 0.25, px * 9.0) * 0.12 * (1.0 - _PhaseOut);
        rim *= mix(1.0, 0.5 * step(0.5, fract((p.x - p.y) * 3.0 + time)), _PhaseOut);
        alpha = mix(0.88, 0.1, _PhaseOut);
    } else if (kind == Egg) {
        vec3 iris = Hue(time * 0.15 + p.y * 0.9 + Hash(c, 4u));
        vec3 shell = mix(iris, vec3(1.0), 0.35);
        body = shell * (0.3 + 0.25 * (p.y + 0.5)) * lit + shell * inner * 0.5;
        body += vec3(1.0) * Fill(length(p - vec2(-0.1, 0.16)) - 0.07, px) * 0.6;
        rimC = mix(vec3(1.0, 0.85, 0.5), vec3(1.0), 0.3);
    } else if (kind == Shielded) {
        vec3 shield = vec3(0.5, 0.85, 1.0);
        float comb = Line(Honeycomb(g * 1.6), 0.045, px * 1.6);
        float shimmer = 0.5 + 0.5 * sin(g.y * 0.9 + g.x * 0.25 - time * 3.0);
        body = body * 0.55 + shield * (0.08 + 0.1 * shimmer);
        body += shield * comb * (0.25 + 0.35 * shimmer) * cov;
        rimC = mix(shield, vec3(1.0), 0.35);
        alpha = 0.94;
    }

    // Cracks grow as a single cell loses health (slab panels show their damage in their bars).
    if ((!merged || kind == Shell) && f < 0.8) {
        float crack = 1e3;
        int n = f < 0.2 ? 3 : (f < 0.5 ? 2 : 1);
        for (int i = 0; i < n; i++) {
            // From a point near the middle out to two points on the cell's rim.
            uint k = uint(10 + i * 3);
            vec2 mid = (vec2(Hash(c, k + 2u), Hash(c, k + 5u)) - 0.5) * 0.3;
            vec2 e0 = RimPoint(Hash(c, k)), e1 = RimPoint(fract(Hash(c, k) + 0.3 + 0.4 * Hash(c, k + 1u)));
            crack = min(crack, min(Seg(p, mid, e0), Seg(p, mid, e1)));
        }
        float cm = Line(crack, 0.018 + 0.02 * (1.0 - f), px) * cov;
        body *= 1.0 - 0.8 * cm;
        rim *= 1.0 - 0.6 * cm;
    }

    if (_Cues > 0.0 && !merged) {
        float mark = Line(Mark(kind, p), 0.035, px) * cov;
        body = mix(body, vec3(1.0), mark * 0.55 * lit);
    }

    vec3 col = mix(body, rimC, rim);
    col += mix(rimC, amb, 0.6) * topEdge * 0.35;
    col = col * (0.88 + 0.12 * amb) + amb * 0.025;
    // Struck cells flash towards white.
    float flash = merged ? 0.2 : 0.5;
    col = mix(col, vec3(1.0), hot * flash) + rimC * rim * hot * flash;

    // Frozen: the wall turns to pale ice with frost gathering at the edges.
    if (_Frozen > 0.0) {
        float lum = dot(col, vec3(0.3, 0.5, 0.2));
        vec3 ice = vec3(0.55, 0.85, 1.0) * (lum * 1.25 + 0.06);
        float frost = (1.0 - smoothstep(0.0, 0.2, e)) * (0.6 + 0.4 * Hash(c, 7u));
        float glint = Line(abs(p.x) - abs(p.y) * 0.6 - 0.12, 0.015, px) * cov;
        col = mix(col, ice, 0.7 * _Frozen) + vec3(0.7, 0.9, 1.0) * (frost * 0.3 + glint * 0.25) * _Frozen * cov;
    }

    float a = alpha * cov;
    if (band && _Blink > 0.0) {
        // Out of phase: the boss flickers as a torn ghost until it jumps.
        float tear = step(0.5, fract(g.y * 3.0 - time * 2.5));
        float flicker = 0.5 + 0.5 * sin(time * 2.5 * 6.2832);
        float ghost = mix(1.0, 0.2 + mix(0.35 * flicker + 0.15 * tear, 0.25, _Calm), _Blink);
        col *= ghost;
        a *= ghost;
    }
    fragColor = vec4(col * cov, a);
}
