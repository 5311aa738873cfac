#pragma once
#include <GLES3/gl3.h>

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Vec3.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

class RenderTexture;

// Internal to the engine: the GPU objects made for engine resources (textures and their
// framebuffers, meshes, compiled shader passes), keyed by instance id and made on first use.
namespace GlBackend {

constexpr GLuint AttrPosition = 0;
constexpr GLuint AttrColor = 1;
constexpr GLuint AttrUv = 2;

struct GpuTexture {
    GLuint tex = 0;
    GLuint fbo = 0;
    GLuint depth = 0;
    uint64_t version = 0;
    int w = 0, h = 0;
};

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo[3] = {0, 0, 0};
    GLuint ebo = 0;
    uint64_t version = 0;
};

struct GpuProgram {
    GLuint program = 0;
    bool failed = false;
    std::unordered_map<std::string, GLint> uniforms;
    std::unordered_map<std::string, GLint> texelSizes;  // by texture property name
    GLint mvp = -1;
};


bool Active();
// Called by Graphics when a context becomes current / before it goes away.
void Start();
void Stop();

// The texture's GPU copy, refreshed when its version changed; render textures get a framebuffer.
GpuTexture* Upload(TextureBase* t);
GLuint WhiteTexture();
GpuProgram* Program(Shader& shader, int pass);
GLint Uniform(GpuProgram& gp, const std::string& name);
// Location of NAME_TexelSize for the texture property NAME.
GLint TexelSizeUniform(GpuProgram& gp, const std::string& textureProperty);
GLenum Factor(BlendFactor f);

void UploadMesh(GpuMesh& g, std::span<const Vec3> v, std::span<const Color32> c, std::span<const Vec2> uv,
                std::span<const uint32_t> idx, bool dynamic);
// The mesh slot of a resource id (uploads are the caller's business).
GpuMesh& MeshSlot(int instanceId);
void FreeMesh(GpuMesh& g);
void DrawMesh(GpuMesh& g, int indexCount, bool hasColors, bool hasUvs);

// Pixels of a framebuffer of w x h, row 0 at the bottom; empty without GL.
std::vector<Color32> ReadFramebuffer(GLuint fbo, int w, int h);

}  // namespace GlBackend
}  // namespace lumo
