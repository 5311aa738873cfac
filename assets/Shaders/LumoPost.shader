@blend off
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
// Pass 0: bright pass into a quarter-size target. Each of the four bilinear taps averages 2 x 2
// source texels and is thresholded on its own (a soft knee keeps the edge smooth), so a small
// bright shot keeps its glow; together they cover the 4 x 4 texels under this texel.
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Threshold;
out vec4 fragColor;
vec3 Bright(vec3 c) {
    float lum = max(c.r, max(c.g, c.b));
    float knee = 0.1;
    float soft = clamp(lum - _Threshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-4);
    return c * (max(soft, lum - _Threshold) / max(lum, 1e-4));
}
void main() {
    vec2 o = _MainTex_TexelSize.xy;
    vec3 c = Bright(texture(_MainTex, v_uv + vec2(-o.x, -o.y)).rgb) + Bright(texture(_MainTex, v_uv + vec2(o.x, -o.y)).rgb)
           + Bright(texture(_MainTex, v_uv + vec2(-o.x, o.y)).rgb) + Bright(texture(_MainTex, v_uv + vec2(o.x, o.y)).rgb);
    fragColor = vec4(c * 0.25, 1.0);
}
@pass
@blend off
@fragment
#version 300 es
// Pass 1: downsample blur, the centre weighted four times over four diagonal bilinear taps.
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
out vec4 fragColor;
void main() {
    vec2 o = _MainTex_TexelSize.xy;
    vec3 c = texture(_MainTex, v_uv).rgb * 4.0;
    c += texture(_MainTex, v_uv + vec2(-o.x, -o.y)).rgb;
    c += texture(_MainTex, v_uv + vec2(o.x, -o.y)).rgb;
    c += texture(_MainTex, v_uv + vec2(-o.x, o.y)).rgb;
    c += texture(_MainTex, v_uv + vec2(o.x, o.y)).rgb;
    fragColor = vec4(c / 8.0, 1.0);
}
@pass
@blend off
@fragment
#version 300 es
// Pass 2: tent-filtered upsample of the smaller level, added to the level of this size.
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _BaseTex;
out vec4 fragColor;
void main() {
    vec2 o = _MainTex_TexelSize.xy;
    vec3 c = texture(_MainTex, v_uv).rgb * 4.0;
    c += (texture(_MainTex, v_uv + vec2(-o.x, 0.0)).rgb + texture(_MainTex, v_uv + vec2(o.x, 0.0)).rgb
        + texture(_MainTex, v_uv + vec2(0.0, -o.y)).rgb + texture(_MainTex, v_uv + vec2(0.0, o.y)).rgb) * 2.0;
    c += texture(_MainTex, v_uv + vec2(-o.x, -o.y)).rgb + texture(_MainTex, v_uv + vec2(o.x, -o.y)).rgb
       + texture(_MainTex, v_uv + vec2(-o.x, o.y)).rgb + texture(_MainTex, v_uv + vec2(o.x, o.y)).rgb;
    fragColor = vec4(c / 16.0 + texture(_BaseTex, v_uv).rgb, 1.0);
}
@pass
@blend off
@fragment
#version 300 es
// Pass 3: source + bloom, chromatic offset away from the centre, overdrive grade, vignette,
// scan lines, then the flash overlay on top of everything.
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform sampler2D _BloomTex;
uniform float _Intensity;
uniform float _Chroma;
uniform float _Vignette;
uniform float _Scan;
uniform float _Overdrive;
uniform vec4 _Flash;
out vec4 fragColor;
void main() {
    vec2 d = v_uv - 0.5;
    vec2 shift = d * (_Chroma * 2.0);
    vec3 c;
    c.r = texture(_MainTex, v_uv + shift).r;
    c.g = texture(_MainTex, v_uv).g;
    c.b = texture(_MainTex, v_uv - shift).b;
    c += texture(_BloomTex, v_uv).rgb * _Intensity;

    float lum = dot(c, vec3(0.299, 0.587, 0.114));
    vec3 hot = vec3(lum * 1.25 + 0.05, lum * 0.55, lum * 1.1 + 0.08) + c * vec3(0.35, 0.1, 0.3);
    c = mix(c, hot, clamp(_Overdrive, 0.0, 1.0) * 0.6);

    float r = length(d) * 1.41421;
    c *= 1.0 - _Vignette * 0.55 * r * r;

    // Every other pixel row is dimmed: sin(pi * y) at a pixel centre is +1 on even rows, -1 on odd.
    float line = 1.0 - mod(floor(gl_FragCoord.y), 2.0);
    c *= 1.0 - _Scan * line;

    c = mix(c, _Flash.rgb, clamp(_Flash.a, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
@pass
@blend off
@fragment
#version 300 es
// Pass 4: a world composited at its own scale brought up to the screen, with the scan lines and
// the flash that pass 3 then leaves out, so they fall on the screen's own pixel rows as they do
// when the world is drawn at every pixel.
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform float _Scan;
uniform vec4 _Flash;
out vec4 fragColor;
void main() {
    vec3 c = texture(_MainTex, v_uv).rgb;
    float line = 1.0 - mod(floor(gl_FragCoord.y), 2.0);
    c *= 1.0 - _Scan * line;
    c = mix(c, _Flash.rgb, clamp(_Flash.a, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
