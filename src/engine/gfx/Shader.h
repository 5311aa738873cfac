#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"

namespace lumo {

enum class BlendFactor { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstColor, OneMinusSrcColor };

struct ShaderPass {
    std::string vertexSource;
    std::string fragmentSource;
    bool blend = false;
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
};

// A GLSL ES 3.00 program of one or more passes, loaded by name from assets/ ("Shaders/LumoAdd"
// reads assets/Shaders/LumoAdd.shader). File format, line directives:
//   @pass                 starts a pass (the first is implicit)
//   @blend off | @blend SRC DST   factors: zero one srcalpha oneminussrcalpha dstcolor oneminussrccolor
//   @vertex / @fragment   the following lines up to the next directive are that stage's source
// A pass without @vertex reuses the previous pass's vertex source.
// Vertex inputs: a_position (vec3), a_color (vec4, 0..1), a_uv (vec2); uniform u_mvp (mat4).
// Material properties are uniforms of the same name (float, vec4, sampler2D); every texture
// property NAME also sets NAME_TexelSize = (1/w, 1/h, w, h).
class Shader : public Asset {
public:
    // Cached by name; null (with a log line) when missing or malformed. Built-in names:
    // "Sprites/Default" (texture x vertex colour x _Color, alpha-blended), "Hidden/Blit" and
    // "Hidden/SdfText" (distance-field text).
    static Shader* Find(const std::string& name);
    // Parses shader text as above; null with a log line when it has no usable pass.
    static Shader* FromSource(const std::string& name, std::string_view text);

    const std::vector<ShaderPass>& Passes() const { return passes; }
    int PassCount() const { return static_cast<int>(passes.size()); }

private:
    Shader(std::string name, std::vector<ShaderPass> p);
    std::vector<ShaderPass> passes;
};

}  // namespace lumo
