/*
 * Turns text marked with @ directives into a Shader of one or more passes, and keeps the shaders
 * it has found by name. Find tries the cache first, then either parses one of the built-in texts
 * or hands the name to Resources::LoadShader. FromSource reads the text line by line into the
 * current pass, then fills in inherited vertex stages and rejects incomplete passes. It checks
 * directives and the presence of both stages, not the GLSL itself.
 */
#include "engine/gfx/Shader.h"

#include <sstream>
#include <unordered_map>

#include "engine/core/Resources.h"
#include "shared/Log.h"

namespace lumo {
namespace {

// The built-in shaders share one vertex stage that passes colour and uv through.
constexpr const char* ColorVertex = R"(@vertex
#version 300 es
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 u_mvp;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

constexpr const char* SpriteFragment = R"(@fragment
#version 300 es
precision mediump float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color * _Color;
}
)";

// Takes no v_color although the shared vertex stage writes it, so vertex colours have no effect on
// a blit.
constexpr const char* BlitFragment = R"(@fragment
#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv);
}
)";

// fwidth(d) is how much the distance changes over one screen pixel, so the soft edge keeps its
// screen width at any text size. With fwidth 0.04, _Softness 1 and _Threshold 0.5, alpha rises
// from 0 at 0.46 to 1 at 0.54. The 0.001 floor keeps the two smoothstep edges apart, as equal
// edges give undefined results.
constexpr const char* SdfTextFragment = R"(@fragment
#version 300 es
precision mediump float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Softness;
uniform float _Threshold;
out vec4 fragColor;
void main() {
    float d = texture(_MainTex, v_uv).a;
    float w = max(fwidth(d) * max(_Softness, 0.01), 0.001);
    float a = smoothstep(_Threshold - w, _Threshold + w, d);
    fragColor = vec4(v_color.rgb, v_color.a * a) * _Color;
}
)";

// The newline ends the @blend line; without it @vertex would not start a line and would be read as
// part of the blend factor.
std::string Builtin(const char* blend, const char* fragment) {
    return std::string(blend) + "\n" + ColorVertex + fragment;
}

std::unordered_map<std::string, AssetRef<Shader>>& Cache() {
    static std::unordered_map<std::string, AssetRef<Shader>> c;
    return c;
}

// Matches exact lower-case names and leaves out untouched when there is no match.
bool ParseFactor(const std::string& s, BlendFactor& out) {
    static const std::pair<const char*, BlendFactor> table[] = {
        {"zero", BlendFactor::Zero},
        {"one", BlendFactor::One},
        {"srcalpha", BlendFactor::SrcAlpha},
        {"oneminussrcalpha", BlendFactor::OneMinusSrcAlpha},
        {"dstcolor", BlendFactor::DstColor},
        {"oneminussrccolor", BlendFactor::OneMinusSrcColor},
    };
    for (const auto& [name, f] : table) {
        if (s == name) {
            out = f;
            return true;
        }
    }
    return false;
}

}  // namespace

Shader::Shader(std::string n, std::vector<ShaderPass> p) : Asset(std::move(n)), passes(std::move(p)) {}

Shader* Shader::FromSource(const std::string& name, std::string_view text) {
    std::vector<ShaderPass> passes(1);
    std::string* target = nullptr;
    std::string lastVertex;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so the message carries the line being parsed at the time of
    // the call.
    auto fail = [&](const std::string& why) {
        Log::Error("[Shader] " + name + " line " + std::to_string(lineNo) + ": " + why);
        return nullptr;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A directive counts only in the first column; its own line is never copied, which lets
        // #version be the first line of a stage, as GLSL ES requires.
        if (!line.empty() && line[0] == '@') {
            std::istringstream words(line);
            std::string cmd;
            words >> cmd;
            if (cmd == "@pass") {
                if (!passes.back().vertexSource.empty()) lastVertex = passes.back().vertexSource;
                passes.emplace_back();
                target = nullptr;
            } else if (cmd == "@vertex") {
                target = &passes.back().vertexSource;
            } else if (cmd == "@fragment") {
                target = &passes.back().fragmentSource;
            } else if (cmd == "@blend") {
                std::string a, b;
                words >> a >> b;
                ShaderPass& p = passes.back();
                if (a == "off") {
                    p.blend = false;
                } else if (ParseFactor(a, p.src) && ParseFactor(b, p.dst)) {
                    p.blend = true;
                } else {
                    return fail("unknown blend factors '" + a + " " + b + "'");
                }
            } else {
                return fail("unknown directive " + cmd);
            }
            continue;
        }
        // Lines before a pass's first stage directive have no target and are dropped.
        if (target) {
            *target += line;
            *target += '\n';
        }
    }
    for (size_t i = 0; i < passes.size(); ++i) {
        ShaderPass& p = passes[i];
        // Runs front to back, so pass i - 1 already holds its own inherited source and one @vertex
        // can serve a whole run of later passes.
        if (p.vertexSource.empty()) p.vertexSource = i > 0 ? passes[i - 1].vertexSource : lastVertex;
        if (p.vertexSource.empty() || p.fragmentSource.empty()) {
            Log::Error("[Shader] " + name + ": pass " + std::to_string(i) + " lacks a vertex or fragment stage");
            return nullptr;
        }
    }
    return Register(std::unique_ptr<Shader>(new Shader(name, std::move(passes))));
}

Shader* Shader::Find(const std::string& name) {
    auto& cache = Cache();
    auto it = cache.find(name);
    // An entry whose reference yields null counts as a miss, and the reloaded shader replaces it
    // below.
    if (it != cache.end())
        if (Shader* s = it->second.Get()) return s;
    Shader* s = nullptr;
    if (name == "Sprites/Default") {
        s = FromSource(name, Builtin("@blend srcalpha oneminussrcalpha", SpriteFragment));
    } else if (name == "Hidden/Blit") {
        s = FromSource(name, Builtin("@blend off", BlitFragment));
    } else if (name == "Hidden/SdfText") {
        s = FromSource(name, Builtin("@blend srcalpha oneminussrcalpha", SdfTextFragment));
    } else {
        s = Resources::LoadShader(name);
    }
    // Failures are not cached, so the next Find of that name tries again.
    if (s) cache[name] = s;
    return s;
}

}  // namespace lumo
