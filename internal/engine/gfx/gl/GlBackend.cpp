/*
 * Turns engine textures, meshes and shaders into GL objects and keeps them in one process-wide
 * state, in maps keyed by instance id. Start must run with a current context before anything else
 * here makes GL calls, and Stop must run while that context still exists. In between, Upload,
 * Program and MeshSlot find or create the entry for a resource, and DrawMesh draws with whatever
 * program and textures the caller has bound. GpuCache::Forget is the one way entries leave the
 * maps, and Stop goes through it too.
 */
#include "gfx/gl/GlBackend.h"

#include "engine/gfx/RenderTexture.h"
#include "gfx/gl/GpuCache.h"
#include "shared/Log.h"

namespace lumo {
namespace GlBackend {
namespace {

// The maps may hold entries while gl is false; in that state Forget drops them without any GL
// call.
struct GlState {
    bool gl = false;
    std::unordered_map<int, GpuTexture> textures;
    std::unordered_map<int, GpuMesh> meshes;
    std::unordered_map<int, std::vector<GpuProgram>> programs;  // per shader, per pass
    GLuint whiteTex = 0;
};

// Built on the first call, so it does not depend on the order in which other statics are
// initialised.
GlState& G() {
    static GlState s;
    return s;
}

// Returns 0 on failure, which is never a valid shader name, after logging the driver's message cut
// to 2047 characters. On success the caller owns the shader and must delete it.
GLuint Compile(GLenum type, const std::string& src, const std::string& what) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("[Shader] " + what + (type == GL_VERTEX_SHADER ? " vertex: " : " fragment: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLenum Factor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    }
    return GL_ONE;
}

// Compiles and links a pass the first time it is asked for. A failure is remembered, so a broken
// shader is logged once and not rebuilt at every draw. Returns null for a failed pass or a pass
// index out of range. The list is resized only while empty, so a returned pointer stays valid
// until Forget drops the shader.
GpuProgram* Program(Shader& shader, int pass) {
    GlState& s = G();
    auto& list = s.programs[shader.InstanceId()];
    if (list.empty()) list.resize(shader.Passes().size());
    if (pass < 0 || pass >= static_cast<int>(list.size())) return nullptr;
    GpuProgram& gp = list[static_cast<size_t>(pass)];
    if (gp.program || gp.failed) return gp.failed ? nullptr : &gp;
    const ShaderPass& sp = shader.Passes()[static_cast<size_t>(pass)];
    const std::string what = shader.Name() + " pass " + std::to_string(pass);
    GLuint vs = Compile(GL_VERTEX_SHADER, sp.vertexSource, what);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, sp.fragmentSource, what);
    if (!vs || !fs) {
        // One stage may have compiled while the other did not, and it would leak here.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        gp.failed = true;
        return nullptr;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    // Locations take effect only at linking, so they are bound before it. Fixed slots let one
    // vertex array serve every program.
    glBindAttribLocation(prog, AttrPosition, "a_position");
    glBindAttribLocation(prog, AttrColor, "a_color");
    glBindAttribLocation(prog, AttrUv, "a_uv");
    glLinkProgram(prog);
    // Once attached, the shaders are only marked for deletion here; GL frees them together with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        Log::Error("[Shader] " + what + " link: " + log);
        glDeleteProgram(prog);
        gp.failed = true;
        return nullptr;
    }
    gp.program = prog;
    gp.mvp = glGetUniformLocation(prog, "u_mvp");
    return &gp;
}

// A name the program lacks is cached as -1 as well, so it is not looked up again. GL silently
// ignores a uniform set at location -1.
GLint Uniform(GpuProgram& gp, const std::string& name) {
    auto it = gp.uniforms.find(name);
    if (it != gp.uniforms.end()) return it->second;
    const GLint loc = glGetUniformLocation(gp.program, name.c_str());
    gp.uniforms.emplace(name, loc);
    return loc;
}

// Compares version and size with the last upload and returns at once when they match. The texture
// is bound only when it is refreshed, so a caller must bind it itself before drawing. The pointer
// stays valid until Forget, because map elements do not move when others are added.
GpuTexture* Upload(TextureBase* t) {
    GlState& s = G();
    GpuTexture& g = s.textures[t->InstanceId()];
    auto* rt = dynamic_cast<RenderTexture*>(t);
    if (!g.tex) {
        glGenTextures(1, &g.tex);
        g.version = 0;
    }
    if (g.version != t->Version() || g.w != t->Width() || g.h != t->Height()) {
        glBindTexture(GL_TEXTURE_2D, g.tex);
        // Neither filter uses mipmaps. GL's default minifying filter does, and with only level 0
        // uploaded it would leave the texture incomplete.
        const GLint filter = t->Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (auto* tex = dynamic_cast<Texture*>(t)) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         tex->Pixels().data());
        } else if (rt && (g.w != t->Width() || g.h != t->Height() || !g.fbo)) {
            // Storage is allocated without pixels, and only for a new size or a missing
            // framebuffer. A mere version change skips this branch and keeps what was rendered.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            if (!g.fbo) glGenFramebuffers(1, &g.fbo);
            // An upload can happen while another framebuffer is being drawn to, so that binding is
            // saved here and restored below.
            GLint previous = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
            glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
            if (rt->DepthBits() > 0) {
                if (!g.depth) glGenRenderbuffers(1, &g.depth);
                glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, t->Width(), t->Height());
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
            }
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                Log::Error("[Graphics] render texture framebuffer incomplete");
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        }
        g.version = t->Version();
        g.w = t->Width();
        g.h = t->Height();
    }
    return &g;
}

// Keyed by the name without its suffix, so a hit builds no string. A missing uniform is cached as
// -1.
GLint TexelSizeUniform(GpuProgram& gp, const std::string& name) {
    auto it = gp.texelSizes.find(name);
    if (it == gp.texelSizes.end())
        it = gp.texelSizes.emplace(name, glGetUniformLocation(gp.program, (name + "_TexelSize").c_str())).first;
    return it->second;
}

GLuint WhiteTexture() { return G().whiteTex; }

// Fills the buffers and records the layout in the vertex array, which stays bound on return.
// Colours and uvs are used only when there is one per vertex: 4 vertices with 3 colours count as
// having none. The version field is left to the caller.
void UploadMesh(GpuMesh& g, std::span<const Vec3> v, std::span<const Color32> c, std::span<const Vec2> uv,
                std::span<const uint32_t> idx, bool dynamic) {
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(3, g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vec3)), v.data(), usage);
    glEnableVertexAttribArray(AttrPosition);
    glVertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    if (c.size() == v.size() && !v.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo[1]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.size() * sizeof(Color32)), c.data(), usage);
        glEnableVertexAttribArray(AttrColor);
        // Normalised, so a byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Color32), nullptr);
    } else {
        // A mesh that had colours before may come without them now; left enabled, the array would
        // still read the old buffer.
        glDisableVertexAttribArray(AttrColor);
    }
    if (uv.size() == v.size() && !v.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo[2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uv.size() * sizeof(Vec2)), uv.data(), usage);
        glEnableVertexAttribArray(AttrUv);
        glVertexAttribPointer(AttrUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    } else {
        glDisableVertexAttribArray(AttrUv);
    }
    // The vertex array remembers the index buffer, so this bind must come while g.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), usage);
}

GpuMesh& MeshSlot(int id) { return G().meshes[id]; }

// The three vertex buffers are generated together, so the first one answers for all. Resetting the
// struct zeroes the names, and the next UploadMesh makes new ones.
void FreeMesh(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo[0]) glDeleteBuffers(3, g.vbo);
    if (g.ebo) glDeleteBuffers(1, &g.ebo);
    g = GpuMesh{};
}

// The flags must match what UploadMesh accepted. Constant attribute values belong to the context,
// not the vertex array, so white and uv 0,0 are set again at each draw that needs them.
void DrawMesh(GpuMesh& g, int indexCount, bool hasColors, bool hasUvs) {
    glBindVertexArray(g.vao);
    if (!hasColors) glVertexAttrib4f(AttrColor, 1, 1, 1, 1);
    if (!hasUvs) glVertexAttrib2f(AttrUv, 0, 0);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    // Unbound so that a later index buffer bind cannot change this mesh's vertex array.
    glBindVertexArray(0);
}

bool Active() { return G().gl; }

void Start() {
    GlState& s = G();
    s.gl = true;
    glGenTextures(1, &s.whiteTex);
    glBindTexture(GL_TEXTURE_2D, s.whiteTex);
    // Sampling it gives 1 in every channel, so multiplying by it leaves a colour unchanged.
    const Color32 white{255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Stop() {
    GlState& s = G();
    if (!s.gl) return;
    // Ids are gathered first because Forget erases from the very maps being walked. An id found in
    // two maps is listed twice, and the second Forget finds nothing.
    std::vector<int> ids;
    for (auto& [id, _] : s.textures) ids.push_back(id);
    for (auto& [id, _] : s.meshes) ids.push_back(id);
    for (auto& [id, _] : s.programs) ids.push_back(id);
    for (int id : ids) GpuCache::Forget(id);
    glDeleteTextures(1, &s.whiteTex);
    s.whiteTex = 0;
    // Cleared last: Forget deletes GL objects only while this is true.
    s.gl = false;
}

// Pixels come row by row, so in a 4 x 2 read the pixel at x = 1, y = 1 is index 5. The caller's
// framebuffer binding is restored, while the pack alignment stays at 1.
std::vector<Color32> ReadFramebuffer(GLuint fbo, int w, int h) {
    if (!G().gl) return {};
    std::vector<Color32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return px;
}

}  // namespace GlBackend

namespace GpuCache {
using GlBackend::G;
using GlBackend::GlState;
using GlBackend::FreeMesh;
// The id does not tell what kind of resource it is, so all three maps are tried; an unknown id
// changes nothing. Pointers and references handed out for this id are invalid afterwards.
void Forget(int id) {
    GlState& s = G();
    auto t = s.textures.find(id);
    if (t != s.textures.end()) {
        if (s.gl) {
            glDeleteTextures(1, &t->second.tex);
            if (t->second.fbo) glDeleteFramebuffers(1, &t->second.fbo);
            if (t->second.depth) glDeleteRenderbuffers(1, &t->second.depth);
        }
        s.textures.erase(t);
    }
    auto m = s.meshes.find(id);
    if (m != s.meshes.end()) {
        if (s.gl) FreeMesh(m->second);
        s.meshes.erase(m);
    }
    auto p = s.programs.find(id);
    if (p != s.programs.end()) {
        if (s.gl)
            for (auto& gp : p->second)
                if (gp.program) glDeleteProgram(gp.program);
        s.programs.erase(p);
    }
}
}  // namespace GpuCache
}  // namespace lumo
