/*
 * Draws the scene with OpenGL ES 3. RenderFrame sorts the cameras by depth, and each one collects
 * the mesh and sprite renderers, orders them and draws them pass by pass, with an optional
 * post-processing step that ends in Blit. GPU copies of textures, meshes and programs are made on
 * first use, keyed by asset instance id, and stay in one shared State until GpuCache::Forget or
 * ShutdownGL drops them. InitGL needs a current context and must succeed before real drawing;
 * without it the draw loop still runs and counts draws, but issues no draw calls. When a render
 * resolution is set, the cameras draw into an intermediate texture that is stretched over the
 * native target at the end.
 */
#include "engine/Graphics.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/Camera.h"
#include "engine/GlBackend.h"
#include "engine/GpuCache.h"
#include "engine/MeshRenderer.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "shared/Log.h"

namespace lumo {
namespace {

// Fixed attribute slots, bound by name before each program is linked, so one vertex array layout
// fits whichever shader draws it.
constexpr GLuint AttrPosition = 0;
constexpr GLuint AttrColor = 1;
constexpr GLuint AttrUv = 2;

// GPU copy of a texture. fbo and depth stay 0 unless it is a render texture (depth only if that
// asks for depth bits); version, w and h record what was last uploaded, so Upload can tell when
// the copy is stale.
struct GpuTexture {
    GLuint tex = 0;
    GLuint fbo = 0;
    GLuint depth = 0;
    uint64_t version = 0;
    int w = 0, h = 0;
};

// Vertex data in separate buffers: vbo[0] positions, vbo[1] colours, vbo[2] texture coordinates. A
// vao of 0 means nothing has been generated yet.
struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo[3] = {0, 0, 0};
    GLuint ebo = 0;
    uint64_t version = 0;
};

// One linked shader pass. failed is remembered so that a broken shader is compiled and logged
// once, not on every draw.
struct GpuProgram {
    GLuint program = 0;
    bool failed = false;
    // Also holds -1 for names the shader lacks, which saves asking GL again.
    std::unordered_map<std::string, GLint> uniforms;
    std::unordered_map<std::string, GLint> texelSizes;  // by texture property name
    GLint mvp = -1;
};

// Everything the renderer shares between calls, reached through S().
struct State {
    bool gl = false;
    int nativeW = 1, nativeH = 1;
    GLuint nativeFbo = 0;
    int resW = 0, resH = 0;     // requested render resolution; 0 = native
    // The target the cameras draw into when no texture is set: the native one, or frameRt's.
    int screenW = 1, screenH = 1;
    // Where a null target leads. Usually nativeFbo, but RenderFrame points it at frameRt's
    // framebuffer while the cameras draw at a scaled resolution.
    GLuint defaultFbo = 0;
    AssetRef<RenderTexture> frameRt;
    std::unordered_map<int, GpuTexture> textures;
    std::unordered_map<int, GpuMesh> meshes;
    std::unordered_map<int, std::vector<GpuProgram>> programs;  // per shader, per pass
    GLuint whiteTex = 0;
    GpuMesh scratch;        // sprites and blits
    // stats is the last finished frame; building collects counts during the current one and is
    // copied over at the end of RenderFrame.
    Graphics::Stats stats;
    Graphics::Stats building;
    // Where Blit(..., null) draws while a camera's post-processing hook runs.
    bool inPost = false;
    GLuint postFbo = 0;
    int postX = 0, postY = 0, postW = 1, postH = 1;
    // Working lists kept between calls so their storage is reused. DrawScene refills them for each
    // camera, and the s* vectors below hold one sprite's geometry at a time.
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<SpriteRenderer*> spriteRenderers;
    std::vector<Vec3> sv;
    std::vector<Color32> sc;
    std::vector<Vec2> suv;
    std::vector<uint32_t> si;
};

State& S() {
    static State s;
    return s;
}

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

// Returns 0 on failure, after logging the compiler's message under the shader's name and deleting
// the shader object. Messages longer than the buffer are cut off.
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

// Compiles and links a pass the first time it is asked for and returns the cached result
// afterwards. Null means the pass is out of range or failed to build, now or earlier.
GpuProgram* Program(Shader& shader, int pass) {
    State& s = S();
    auto& list = s.programs[shader.InstanceId()];
    // Sized once per shader and not resized afterwards, so the returned GpuProgram pointer holds
    // until Forget drops the shader.
    if (list.empty()) list.resize(shader.Passes().size());
    if (pass < 0 || pass >= static_cast<int>(list.size())) return nullptr;
    GpuProgram& gp = list[static_cast<size_t>(pass)];
    if (gp.program || gp.failed) return gp.failed ? nullptr : &gp;
    const ShaderPass& sp = shader.Passes()[static_cast<size_t>(pass)];
    const std::string what = shader.Name() + " pass " + std::to_string(pass);
    GLuint vs = Compile(GL_VERTEX_SHADER, sp.vertexSource, what);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, sp.fragmentSource, what);
    // Either stage may have failed alone, so the one that did compile has to be deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        gp.failed = true;
        return nullptr;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    // Attribute locations take effect only at link time, so these calls must come before
    // glLinkProgram.
    glBindAttribLocation(prog, AttrPosition, "a_position");
    glBindAttribLocation(prog, AttrColor, "a_color");
    glBindAttribLocation(prog, AttrUv, "a_uv");
    glLinkProgram(prog);
    // The program keeps the attached shaders alive; deleting them now lets GL free them together
    // with the program.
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

// Looks a uniform up once per program and remembers the answer. Returns -1 when the linked program
// has no such active uniform.
GLint Uniform(GpuProgram& gp, const std::string& name) {
    auto it = gp.uniforms.find(name);
    if (it != gp.uniforms.end()) return it->second;
    const GLint loc = glGetUniformLocation(gp.program, name.c_str());
    gp.uniforms.emplace(name, loc);
    return loc;
}

// Brings the GPU copy of a texture up to date and returns it. Creating or resizing a render
// texture leaves defaultFbo bound, so callers bind their framebuffer after this, as TargetFbo's
// callers do.
GpuTexture* Upload(TextureBase* t) {
    State& s = S();
    GpuTexture& g = s.textures[t->InstanceId()];
    auto* rt = dynamic_cast<RenderTexture*>(t);
    if (!g.tex) {
        glGenTextures(1, &g.tex);
        g.version = 0;
    }
    // A new entry has size 0x0, so a texture with a real size gets its storage on the first call,
    // whatever its version.
    if (g.version != t->Version() || g.w != t->Width() || g.h != t->Height()) {
        glBindTexture(GL_TEXTURE_2D, g.tex);
        const GLint filter = t->Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Plain textures send their pixels again on each change. A render texture gets new storage
        // only when its size changes or it has no framebuffer yet, so a version change alone
        // updates the filter and keeps the drawn image.
        if (auto* tex = dynamic_cast<Texture*>(t)) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         tex->Pixels().data());
        } else if (rt && (g.w != t->Width() || g.h != t->Height() || !g.fbo)) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            if (!g.fbo) glGenFramebuffers(1, &g.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
            // Any positive depth request gives a 16-bit buffer. The renderbuffer is created once
            // and its storage is replaced on a resize.
            if (rt->DepthBits() > 0) {
                if (!g.depth) glGenRenderbuffers(1, &g.depth);
                glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, t->Width(), t->Height());
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
            }
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                Log::Error("[Graphics] render texture framebuffer incomplete");
            glBindFramebuffer(GL_FRAMEBUFFER, s.defaultFbo);
        }
        g.version = t->Version();
        g.w = t->Width();
        g.h = t->Height();
    }
    return &g;
}

// Framebuffer to draw into for rt, uploading it first so that the framebuffer exists. Null gives
// defaultFbo, which is not necessarily the native one during RenderFrame.
GLuint TargetFbo(RenderTexture* rt) {
    if (!rt) return S().defaultFbo;
    return Upload(rt)->fbo;
}

// Fills g's buffers, creating them on first use, and leaves its vertex array bound. Colours and
// texture coordinates are optional: a stream is used only if it has one entry per vertex, so 4
// vertices with 3 colours switch the colour array off and DrawGpuMesh has to supply a constant
// instead.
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
        // GL_TRUE maps the bytes 0..255 to 0..1 for the shader.
        glVertexAttribPointer(AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Color32), nullptr);
    } else {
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
    // The index buffer binding is stored in the vertex array, so it has to be made while g.vao is
    // bound; DrawGpuMesh relies on it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), usage);
}

// Binds the pass, the material's properties and mainTex (overriding the material's own when set).
bool BindPass(Shader& shader, int pass, const Material* mat, TextureBase* mainTex, const Matrix4& mvp) {
    State& s = S();
    GpuProgram* gp = Program(shader, pass);
    if (!gp) return false;
    glUseProgram(gp->program);
    glUniformMatrix4fv(gp->mvp, 1, GL_FALSE, mvp.m.data());
    const ShaderPass& sp = shader.Passes()[static_cast<size_t>(pass)];
    if (sp.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(Factor(sp.src), Factor(sp.dst));
    } else {
        glDisable(GL_BLEND);
    }
    // Uniform values persist in a program between draws. Starting from white keeps the previous
    // material's colour from leaking into one that sets none; a _Color property overwrites it
    // below.
    const GLint color = Uniform(*gp, "_Color");
    if (color >= 0) glUniform4f(color, 1, 1, 1, 1);
    int unit = 0;
    // Gives the texture the next free unit, but only if the shader samples that name, so unused
    // material textures take no unit. A null texture samples as white.
    auto bindTexture = [&](const std::string& name, TextureBase* t) {
        const GLint loc = Uniform(*gp, name);
        if (loc >= 0) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, t ? Upload(t)->tex : s.whiteTex);
            glUniform1i(loc, unit);
            ++unit;
        }
        // Cached under the texture's own name, so the longer name is built only once per program.
        auto it = gp->texelSizes.find(name);
        if (it == gp->texelSizes.end())
            it = gp->texelSizes.emplace(name, glGetUniformLocation(gp->program, (name + "_TexelSize").c_str())).first;
        const GLint ts = it->second;
        if (ts >= 0 && t) {
            const float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
            // For a 200x100 texture this is (0.005, 0.01, 200, 100). With a null texture the
            // uniform is left as it was.
            glUniform4f(ts, 1 / w, 1 / h, w, h);
        }
    };
    bool mainBound = false;
    if (mat) {
        for (const Material::Property& p : mat->Properties()) {
            if (p.kind == Material::PropKind::Texture) {
                // The caller's texture wins, so the material's own is skipped here and mainTex is
                // bound after the loop.
                if (p.name == "_MainTex" && mainTex) continue;
                bindTexture(p.name, p.texture.Get());
                if (p.name == "_MainTex") mainBound = true;
                continue;
            }
            const GLint loc = Uniform(*gp, p.name);
            if (loc < 0) continue;
            if (p.kind == Material::PropKind::Float) {
                glUniform1f(loc, p.value.x);
            } else {
                glUniform4f(loc, p.value.x, p.value.y, p.value.z, p.value.w);
            }
        }
    }
    // Also runs when neither side supplied a main texture, which binds white so that the shader's
    // colour shows unchanged.
    if (mainTex || !mainBound) bindTexture("_MainTex", mainTex);
    // Back to unit 0, so later texture uploads do not disturb a higher unit.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

// Draws what UploadMesh put in g. The flags must match the streams it enabled: for a missing one
// the constants here are read instead, white and texture coordinate (0, 0).
void DrawGpuMesh(GpuMesh& g, int indexCount, bool hasColors, bool hasUvs) {
    glBindVertexArray(g.vao);
    if (!hasColors) glVertexAttrib4f(AttrColor, 1, 1, 1, 1);
    if (!hasUvs) glVertexAttrib2f(AttrUv, 0, 0);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    // Unbound so that later buffer bindings cannot alter this mesh's vertex array.
    glBindVertexArray(0);
}

// Writes one sprite's geometry, in local units around its pivot, into the shared s* vectors,
// replacing the previous sprite's. A simple sprite is a 2x2 grid of vertices; a sliced one is 4x4,
// that is 9 quads and 54 indices, with corners that keep their size while the middle stretches.
void BuildSprite(const SpriteRenderer& r, const Sprite& sp) {
    State& s = S();
    s.sv.clear();
    s.sc.clear();
    s.suv.clear();
    s.si.clear();
    const Texture* tex = sp.GetTexture();
    // Without a texture the divisor is 1, which avoids dividing by zero below.
    const float tw = tex ? static_cast<float>(tex->Width()) : 1, th = tex ? static_cast<float>(tex->Height()) : 1;
    const Rect& tr = sp.TextureRect();
    const float ppu = sp.PixelsPerUnit();
    const Color32 c = r.color.ToBytes();
    Vec2 size = sp.Size();
    if (r.drawMode == SpriteDrawMode::Sliced) size = r.size;
    // The pivot is a fraction of the size: size 2x1 with pivot (0.5, 0.5) starts at (-1, -0.5).
    const float x0 = -sp.Pivot().x * size.x, y0 = -sp.Pivot().y * size.y;
    // Column and row edges in world units and in texture coordinates.
    float xs[4], ys[4], us[4], vs[4];
    const auto& b = sp.Border();
    int nx = 2, ny = 2;
    if (r.drawMode == SpriteDrawMode::Sliced) {
        // Borders are in pixels, ordered left, bottom, right, top; dividing by pixels per unit
        // gives world units.
        const float l = b[0] / ppu, bo = b[1] / ppu, rr = b[2] / ppu, t = b[3] / ppu;
        // When the two borders do not fit, both shrink by the same factor. Borders of 0.6 + 0.6 in
        // a width of 0.9 scale by 0.75 to 0.45 each, and the middle column gets zero width. The >
        // 0 test keeps the division away from zero.
        const float sxl = l + rr > size.x && l + rr > 0 ? size.x / (l + rr) : 1;
        const float syl = bo + t > size.y && bo + t > 0 ? size.y / (bo + t) : 1;
        xs[0] = x0, xs[1] = x0 + l * sxl, xs[2] = x0 + size.x - rr * sxl, xs[3] = x0 + size.x;
        ys[0] = y0, ys[1] = y0 + bo * syl, ys[2] = y0 + size.y - t * syl, ys[3] = y0 + size.y;
        // Texture edges use the full borders even when the drawn ones were shrunk, so the corners
        // are squeezed, not cropped.
        us[0] = tr.x / tw, us[1] = (tr.x + b[0]) / tw, us[2] = (tr.x + tr.width - b[2]) / tw, us[3] = (tr.x + tr.width) / tw;
        vs[0] = tr.y / th, vs[1] = (tr.y + b[1]) / th, vs[2] = (tr.y + tr.height - b[3]) / th, vs[3] = (tr.y + tr.height) / th;
        nx = 4, ny = 4;
    } else {
        xs[0] = x0, xs[1] = x0 + size.x;
        ys[0] = y0, ys[1] = y0 + size.y;
        us[0] = tr.x / tw, us[1] = (tr.x + tr.width) / tw;
        vs[0] = tr.y / th, vs[1] = (tr.y + tr.height) / th;
    }
    // Vertices go row by row from the bottom, so column i of row j has index j * nx + i, which the
    // index loop depends on.
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            s.sv.push_back({xs[i], ys[j], 0});
            s.suv.push_back({us[i], vs[j]});
            s.sc.push_back(c);
        }
    }
    for (int j = 0; j + 1 < ny; ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            const auto a = static_cast<uint32_t>(j * nx + i);
            const auto w = static_cast<uint32_t>(nx);
            // Two triangles per cell, sharing the diagonal from a to a + w + 1. In the 4-wide grid
            // the cell at a = 5 gives 5, 9, 10 and 5, 10, 6.
            s.si.insert(s.si.end(), {a, a + w, a + w + 1, a, a + w + 1, a + 1});
        }
    }
}

bool Visible(const Renderer& r, uint32_t mask) {
    const int layer = r.GetNode()->Layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// Draws the renderers that cam's mask lets through, back to front by sort order. It expects the
// caller to have bound the framebuffer and viewport.
void DrawScene(const Camera& cam, const Matrix4& viewProj) {
    State& s = S();
    if (cam.cullingMask == 0) return;
    Scene::Collect(s.meshRenderers);
    Scene::Collect(s.spriteRenderers);
    s.renderers.clear();
    for (auto* r : s.meshRenderers)
        if (Visible(*r, cam.cullingMask)) s.renderers.push_back(r);
    for (auto* r : s.spriteRenderers)
        if (Visible(*r, cam.cullingMask)) s.renderers.push_back(r);
    // With no depth test, this order alone decides what covers what. Equal sorting orders fall
    // back to creation order, so later objects land on top.
    std::sort(s.renderers.begin(), s.renderers.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->CreationIndex() < b->CreationIndex();
    });
    for (Renderer* r : s.renderers) {
        Material* mat = r->GetMaterial();
        Shader* shader = mat ? mat->GetShader() : nullptr;
        // A missing material or shader falls back to the default sprite shader; the renderer is
        // skipped only if that is not found either.
        if (!shader) shader = Shader::Find("Sprites/Default");
        if (!shader) continue;
        const Matrix4 mvp = viewProj * r->GetNode()->WorldMatrix();
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            Mesh* mesh = mr->GetMesh();
            if (!mesh || mesh->Triangles().empty()) continue;
            const int count = static_cast<int>(mesh->Triangles().size());
            for (int pass = 0; pass < shader->PassCount(); ++pass) {
                // Counted before the GL check, so the null backend reports draw counts too. A pass
                // whose shader fails to build is counted as well.
                s.building.drawCalls++;
                s.building.triangles += count / 3;
                if (!s.gl) continue;
                GpuMesh& g = s.meshes[mesh->InstanceId()];
                // Mesh buffers are sent again only when the mesh's version has changed, so an
                // unchanged mesh costs no upload.
                if (g.version != mesh->Version()) {
                    UploadMesh(g, mesh->Vertices(), mesh->Colors(), mesh->UVs(), mesh->Triangles(), mesh->IsDynamic());
                    g.version = mesh->Version();
                }
                if (!BindPass(*shader, pass, mat, nullptr, mvp)) continue;
                DrawGpuMesh(g, count, mesh->Colors().size() == mesh->Vertices().size(),
                            mesh->UVs().size() == mesh->Vertices().size());
            }
        } else if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
            Sprite* sp = sr->GetSprite();
            if (!sp) continue;
            // Built once and used for every pass. The geometry is needed even without GL, because
            // the triangle count comes from it.
            BuildSprite(*sr, *sp);
            for (int pass = 0; pass < shader->PassCount(); ++pass) {
                s.building.drawCalls++;
                s.building.triangles += static_cast<int>(s.si.size() / 3);
                if (!s.gl) continue;
                UploadMesh(s.scratch, s.sv, s.sc, s.suv, s.si, true);
                // The sprite's texture takes the place of the material's _MainTex; if the sprite
                // has none, the material's own is used.
                if (!BindPass(*shader, pass, mat, sp->GetTexture(), mvp)) continue;
                DrawGpuMesh(s.scratch, static_cast<int>(s.si.size()), true, true);
            }
        }
    }
}

// Renders one camera into its target, or into the current default target if it has none. With a
// postProcess hook the scene goes to a temporary texture first, and the hook then draws that into
// the camera's rectangle.
void RenderCamera(Camera& cam) {
    State& s = S();
    s.building.cameras++;
    RenderTexture* target = cam.targetTexture;
    const int tw = target ? target->Width() : s.screenW, th = target ? target->Height() : s.screenH;
    // Adding 0.5 rounds to the nearest pixel: 0.25 of a 1366-pixel width is 341.5, which becomes
    // 342.
    const int vx = static_cast<int>(cam.rect.x * static_cast<float>(tw) + 0.5f);
    const int vy = static_cast<int>(cam.rect.y * static_cast<float>(th) + 0.5f);
    // At least one pixel each way, which also keeps the aspect division below from dividing by
    // zero.
    const int vw = std::max(1, cam.PixelWidth()), vh = std::max(1, cam.PixelHeight());
    RenderTexture* temp = cam.postProcess ? RenderTexture::GetTemporary(vw, vh, 0, FilterMode::Bilinear) : nullptr;
    if (s.gl) {
        if (temp) {
            glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(temp));
            glViewport(0, 0, vw, vh);
            glDisable(GL_SCISSOR_TEST);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(target));
            glViewport(vx, vy, vw, vh);
            // glClear ignores the viewport, so the scissor confines the clear to this camera's
            // rectangle and spares what other cameras drew around it.
            glEnable(GL_SCISSOR_TEST);
            glScissor(vx, vy, vw, vh);
        }
        // The temporary is cleared whatever the camera's flags say, since nothing else here gives
        // it defined contents.
        if (cam.clearFlags == CameraClear::SolidColor || temp) {
            const Color& c = cam.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
    // orthographicSize is half the visible height; the width follows the pixel aspect. Size 5 at
    // 1920x1080 gives a half width of about 8.89.
    const float halfH = cam.orthographicSize;
    const float halfW = halfH * static_cast<float>(vw) / static_cast<float>(vh);
    const Vec3 p = cam.GetNode()->Position();
    // Depth is not tested (sort orders decide); the wide z range keeps any z visible.
    const Matrix4 viewProj =
        Matrix4::Ortho(p.x - halfW, p.x + halfW, p.y - halfH, p.y + halfH, -1000, 1000);
    DrawScene(cam, viewProj);
    if (temp) {
        // While inPost is set, Blit to a null destination goes to the rectangle stored here
        // instead of the whole screen. The hook is given null as its destination for that reason.
        s.inPost = true;
        s.postFbo = TargetFbo(target);
        s.postX = vx, s.postY = vy, s.postW = vw, s.postH = vh;
        cam.postProcess(temp, nullptr);
        s.inPost = false;
        // Released only after the hook returns, because the hook reads from it.
        RenderTexture::ReleaseTemporary(temp);
    }
}

}  // namespace

namespace GpuCache {
// Drops whatever is cached under this asset id, whether texture, mesh or shader programs. Unknown
// ids do nothing, and an asset that is drawn again later is simply uploaded anew.
void Forget(int id) {
    State& s = S();
    auto t = s.textures.find(id);
    if (t != s.textures.end()) {
        // GL names are deleted only while GL is active; otherwise just the cache entry goes.
        if (s.gl) {
            glDeleteTextures(1, &t->second.tex);
            if (t->second.fbo) glDeleteFramebuffers(1, &t->second.fbo);
            if (t->second.depth) glDeleteRenderbuffers(1, &t->second.depth);
        }
        s.textures.erase(t);
    }
    auto m = s.meshes.find(id);
    if (m != s.meshes.end()) {
        if (s.gl) {
            glDeleteVertexArrays(1, &m->second.vao);
            glDeleteBuffers(3, m->second.vbo);
            glDeleteBuffers(1, &m->second.ebo);
        }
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

namespace GlBackend {
bool Active() { return S().gl; }

// Null reads the native framebuffer at native size, not at the render resolution, so after
// RenderFrame it sees the final stretched image.
std::vector<Color32> ReadTarget(const RenderTexture* rt) {
    State& s = S();
    if (!s.gl) return {};
    const int w = rt ? rt->Width() : s.nativeW, h = rt ? rt->Height() : s.nativeH;
    std::vector<Color32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    // The cast is needed because Upload, behind TargetFbo, takes a mutable texture; a render
    // texture not used before gets its storage here.
    glBindFramebuffer(GL_FRAMEBUFFER, rt ? TargetFbo(const_cast<RenderTexture*>(rt)) : s.nativeFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, s.defaultFbo);
    return px;
}
}  // namespace GlBackend

namespace Graphics {

namespace {
// True if a render resolution is set and differs from the native size. Asking for exactly the
// native size counts as unscaled, which skips the intermediate texture.
bool Scaled() {
    const State& st = S();
    return st.resW > 0 && st.resH > 0 && (st.resW != st.nativeW || st.resH != st.nativeH);
}
// Resets the default target to the native framebuffer. The screen size still reports the requested
// resolution when scaled, so code asking between frames sees the size the cameras will use.
void UseNativeTarget() {
    State& st = S();
    st.defaultFbo = st.nativeFbo;
    st.screenW = Scaled() ? st.resW : st.nativeW;
    st.screenH = Scaled() ? st.resH : st.nativeH;
}
}  // namespace

GraphicsBackend Backend() { return S().gl ? GraphicsBackend::GLES3 : GraphicsBackend::Null; }

void UseNullBackend() {
    if (S().gl) ShutdownGL();
}

// Needs a current GL context; without one glGetString gives null, and the renderer stays on the
// null backend and returns false.
bool InitGL() {
    State& s = S();
    s.gl = true;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        s.gl = false;
        Log::Error("[Graphics] no current GL context");
        return false;
    }
    // One white pixel that stands in wherever a shader samples a texture that is null.
    glGenTextures(1, &s.whiteTex);
    glBindTexture(GL_TEXTURE_2D, s.whiteTex);
    const Color32 white{255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Deletes the GL objects and falls back to the null backend. The context must still be current,
// and calling it without GL does nothing.
void ShutdownGL() {
    State& s = S();
    if (!s.gl) return;
    // The ids are copied first because Forget erases from the very maps being walked.
    std::vector<int> ids;
    for (auto& [id, _] : s.textures) ids.push_back(id);
    for (auto& [id, _] : s.meshes) ids.push_back(id);
    for (auto& [id, _] : s.programs) ids.push_back(id);
    for (int id : ids) GpuCache::Forget(id);
    if (s.scratch.vao) {
        glDeleteVertexArrays(1, &s.scratch.vao);
        glDeleteBuffers(3, s.scratch.vbo);
        glDeleteBuffers(1, &s.scratch.ebo);
    }
    // Zeroed names make UploadMesh generate new buffers if GL is started again.
    s.scratch = {};
    glDeleteTextures(1, &s.whiteTex);
    s.whiteTex = 0;
    // Cleared only after the deletions, since Forget checks this flag before freeing GL objects.
    s.gl = false;
    s.nativeFbo = 0;
    UseNativeTarget();
}

// The size cameras draw at: the requested resolution when one is in force, otherwise the native
// size.
int ScreenWidth() { return S().screenW; }
int ScreenHeight() { return S().screenH; }


// Sets the native target and its framebuffer. Sizes below 1 become 1, so a minimised window cannot
// lead to zero-sized drawing; a requested resolution stays in force.
void SetScreenSize(int w, int h, uint32_t fbo) {
    State& s = S();
    s.nativeW = std::max(1, w);
    s.nativeH = std::max(1, h);
    s.nativeFbo = fbo;
    UseNativeTarget();
}

int NativeWidth() { return S().nativeW; }
int NativeHeight() { return S().nativeH; }

// Sets the resolution the cameras render at. Zero in either dimension means native, so 1280x0
// stores 0x0 silently; a negative size or one above 16384 does the same with a warning. The
// intermediate texture itself is made by the next RenderFrame.
void SetResolution(int w, int h) {
    State& s = S();
    if (w < 0 || h < 0 || w > 16384 || h > 16384) {
        Log::Warning("[Graphics] resolution " + std::to_string(w) + "x" + std::to_string(h) + " refused; drawing natively");
        w = h = 0;
    }
    s.resW = w > 0 && h > 0 ? w : 0;
    s.resH = w > 0 && h > 0 ? h : 0;
    UseNativeTarget();
}

void RenderFrame() {
    State& s = S();
    s.building = {};
    Scene::Collect(s.cameras);
    // A stable sort keeps cameras of equal depth in the order Collect gave them.
    std::stable_sort(s.cameras.begin(), s.cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    UseNativeTarget();
    RenderTexture* frame = nullptr;
    if (s.gl && Scaled()) {
        frame = s.frameRt.Get();
        // The intermediate texture is kept from frame to frame and replaced only when the
        // resolution changes.
        if (!frame || frame->Width() != s.resW || frame->Height() != s.resH) {
            Asset::Destroy(frame);
            frame = RenderTexture::Create(s.resW, s.resH, 0, FilterMode::Bilinear, "Frame");
            s.frameRt = frame;
        }
        // From here a camera without a target texture draws into the intermediate one, through
        // defaultFbo.
        s.defaultFbo = TargetFbo(frame);
    }
    for (Camera* c : s.cameras) RenderCamera(*c);
    if (frame) {
        // Blit to null uses defaultFbo and the screen size, so both must be native first. A
        // 1280x720 frame then fills a 1920x1080 target with bilinear filtering, and
        // UseNativeTarget restores the reported size.
        s.defaultFbo = s.nativeFbo;
        s.screenW = s.nativeW;
        s.screenH = s.nativeH;
        Blit(frame, nullptr);
        UseNativeTarget();
    }
    if (s.gl) glBindFramebuffer(GL_FRAMEBUFFER, s.nativeFbo);
    s.stats = s.building;
}

// Draws source over the full area of the destination with one material pass. A null destination
// means the camera's rectangle inside a post-processing hook and the whole default target
// elsewhere. Without a material shader the built-in blit shader is used.
void Blit(TextureBase* source, RenderTexture* destination, Material* material, int pass) {
    State& s = S();
    // Blits count even without GL, while the draw call at the end counts only when something was
    // really drawn.
    s.building.blits++;
    if (!s.gl) return;
    Shader* shader = material ? material->GetShader() : nullptr;
    if (!shader) shader = Shader::Find("Hidden/Blit");
    if (!shader) return;
    if (pass < 0 || pass >= shader->PassCount()) {
        Log::Warning("[Graphics] Blit pass " + std::to_string(pass) + " out of range for " + shader->Name());
        return;
    }
    if (destination) {
        glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(destination));
        glViewport(0, 0, destination->Width(), destination->Height());
    } else if (s.inPost) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.postFbo);
        glViewport(s.postX, s.postY, s.postW, s.postH);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, s.defaultFbo);
        glViewport(0, 0, s.screenW, s.screenH);
    }
    glDisable(GL_SCISSOR_TEST);
    // The corners span -1..1 and texture (0, 0) sits at the bottom left, so the image fills the
    // viewport set above.
    static const Vec3 quadV[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    static const Vec2 quadUv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    static const Color32 quadC[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    static const uint32_t quadI[6] = {0, 1, 3, 0, 3, 2};
    UploadMesh(s.scratch, quadV, quadC, quadUv, quadI, true);
    if (!BindPass(*shader, pass, material, source, Matrix4{})) return;
    DrawGpuMesh(s.scratch, 6, true, true);
    s.building.drawCalls++;
}

// Counts from the last completed RenderFrame, including the final stretch if there was one.
Stats LastFrameStats() { return S().stats; }

std::vector<Color32> ReadScreenPixels() { return GlBackend::ReadTarget(nullptr); }

}  // namespace Graphics
}  // namespace lumo
