/*
 * Draws the scene's cameras with OpenGL ES, or only counts the work when no GL context was taken
 * up. RenderFrame sorts the cameras, hashes everything they would draw and skips the frame if the
 * hash is unchanged; otherwise each camera collects its visible renderers, draws the world,
 * possibly through a temporary target, and then the screen-pixel renderers. All steps share one
 * state object, whose renderer list and geometry arrays are refilled again and again, so their
 * contents last only until the next camera or sprite. InitGL has to succeed before anything
 * reaches the GPU.
 */
#include "engine/gfx/Graphics.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteRenderer.h"
#include "gfx/gl/GlBackend.h"
#include "shared/Log.h"

namespace lumo {
namespace {

using GlBackend::AttrColor;
using GlBackend::AttrPosition;
using GlBackend::AttrUv;
using GlBackend::DrawMesh;
using GlBackend::Factor;
using GlBackend::FreeMesh;
using GlBackend::GpuMesh;
using GlBackend::GpuProgram;
using GlBackend::MeshSlot;
using GlBackend::Program;
using GlBackend::ReadFramebuffer;
using GlBackend::TexelSizeUniform;
using GlBackend::Uniform;
using GlBackend::Upload;
using GlBackend::UploadMesh;
using GlBackend::WhiteTexture;

struct State {
    bool gl = false;
    bool software = false;  // the context rasterises on the CPU
    int nativeW = 1, nativeH = 1;
    GLuint nativeFbo = 0;
    float worldScale = 1;
    bool passTiming = false;
    GpuMesh scratch;        // sprites and blits
    Graphics::Stats stats;
    // Counts gather here and are copied to stats when a frame is complete, so LastFrameStats does
    // not show a half-drawn one.
    Graphics::Stats building;
    // Where Blit(..., null) draws while a camera's post-processing hook runs.
    bool inPost = false;
    GLuint postFbo = 0;
    int postX = 0, postY = 0, postW = 1, postH = 1;
    // Holds one camera's visible renderers at a time; each CollectVisible call replaces them.
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<SpriteRenderer*> spriteRenderers;
    // The signature of the last drawn frame, and how many frames since were not drawn.
    std::optional<uint64_t> lastSignature;
    int undrawnFrames = 0;
    // Tells Blit whether it runs as part of a frame, whose inputs the signature covers, or outside
    // one.
    bool inFrame = false;
    // Vertices, colours, texture coordinates and indices of the sprite being drawn, kept here so
    // their memory is reused.
    std::vector<Vec3> sv;
    std::vector<Color32> sc;
    std::vector<Vec2> suv;
    std::vector<uint32_t> si;
};

State& S() {
    static State s;
    return s;
}

GLuint TargetFbo(RenderTexture* rt) {
    if (!rt) return S().nativeFbo;
    return Upload(rt)->fbo;
}

// Binds the pass, the material's properties and mainTex (overriding the material's own when set).
bool BindPass(Shader& shader, int pass, const Material* mat, TextureBase* mainTex, const Matrix4& mvp) {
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
    // Uniforms keep their value in a program between draws, so the tint is reset to white before
    // the material's properties are applied; otherwise a material without _Color would inherit the
    // previous one's.
    const GLint color = Uniform(*gp, "_Color");
    if (color >= 0) glUniform4f(color, 1, 1, 1, 1);
    int unit = 0;
    auto bindTexture = [&](const std::string& name, TextureBase* t) {
        const GLint loc = Uniform(*gp, name);
        // Only samplers the program really has take a texture unit, so units are numbered without
        // gaps.
        if (loc >= 0) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, t ? Upload(t)->tex : WhiteTexture());
            glUniform1i(loc, unit);
            ++unit;
        }
        const GLint ts = TexelSizeUniform(*gp, name);
        // Holds one over the width and height, then the width and height: a 256x128 texture gives
        // (1/256, 1/128, 256, 128).
        if (ts >= 0 && t) {
            const float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
            glUniform4f(ts, 1 / w, 1 / h, w, h);
        }
    };
    bool mainBound = false;
    if (mat) {
        for (const Material::Property& p : mat->Properties()) {
            if (p.kind == Material::PropKind::Texture) {
                // The caller's texture wins over the material's own; it is bound after the loop.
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
    // With neither a caller's texture nor a _MainTex property this binds the white texture, so the
    // sampler does not read whatever the unit held before.
    if (mainTex || !mainBound) bindTexture("_MainTex", mainTex);
    // Later code that binds a texture without choosing a unit then works on unit 0.
    glActiveTexture(GL_TEXTURE0);
    return true;
}


// Fills the shared arrays with a plain quad of 4 vertices and 2 triangles, or for a sliced sprite
// a grid of 16 vertices and 18 triangles. The caller has to draw them before the next sprite is
// built.
void BuildSprite(const SpriteRenderer& r, const Sprite& sp) {
    State& s = S();
    s.sv.clear();
    s.sc.clear();
    s.suv.clear();
    s.si.clear();
    const Texture* tex = sp.GetTexture();
    // Without a texture the divisors are 1, which avoids dividing by zero.
    const float tw = tex ? static_cast<float>(tex->Width()) : 1, th = tex ? static_cast<float>(tex->Height()) : 1;
    const Rect& tr = sp.TextureRect();
    const float ppu = sp.PixelsPerUnit();
    const Color32 c = r.color.ToBytes();
    Vec2 size = sp.Size();
    if (r.drawMode == SpriteDrawMode::Sliced) size = r.size;
    // The pivot is a fraction of the size and lands on the node's origin: pivot 0.5 with width 2
    // starts the sprite at -1.
    const float x0 = -sp.Pivot().x * size.x, y0 = -sp.Pivot().y * size.y;
    // Column and row edges in world units and in texture coordinates.
    float xs[4], ys[4], us[4], vs[4];
    // Used below in the order left, bottom, right, top, in texture pixels.
    const auto& b = sp.Border();
    int nx = 2, ny = 2;
    if (r.drawMode == SpriteDrawMode::Sliced) {
        const float l = b[0] / ppu, bo = b[1] / ppu, rr = b[2] / ppu, t = b[3] / ppu;
        // Borders that do not fit are shrunk together: 3 + 3 units in a width of 4 scale by 4/6,
        // so each becomes 2 and the middle column has no width. Texture coordinates keep the full
        // border, so the corners are squeezed and not cropped.
        const float sxl = l + rr > size.x && l + rr > 0 ? size.x / (l + rr) : 1;
        const float syl = bo + t > size.y && bo + t > 0 ? size.y / (bo + t) : 1;
        xs[0] = x0, xs[1] = x0 + l * sxl, xs[2] = x0 + size.x - rr * sxl, xs[3] = x0 + size.x;
        ys[0] = y0, ys[1] = y0 + bo * syl, ys[2] = y0 + size.y - t * syl, ys[3] = y0 + size.y;
        us[0] = tr.x / tw, us[1] = (tr.x + b[0]) / tw, us[2] = (tr.x + tr.width - b[2]) / tw, us[3] = (tr.x + tr.width) / tw;
        vs[0] = tr.y / th, vs[1] = (tr.y + b[1]) / th, vs[2] = (tr.y + tr.height - b[3]) / th, vs[3] = (tr.y + tr.height) / th;
        nx = 4, ny = 4;
    } else {
        xs[0] = x0, xs[1] = x0 + size.x;
        ys[0] = y0, ys[1] = y0 + size.y;
        us[0] = tr.x / tw, us[1] = (tr.x + tr.width) / tw;
        vs[0] = tr.y / th, vs[1] = (tr.y + tr.height) / th;
    }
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
            // Two triangles per cell. In the plain quad, with a = 0 and w = 2, they are 0, 2, 3
            // and 0, 3, 1.
            s.si.insert(s.si.end(), {a, a + w, a + w + 1, a, a + w + 1, a + 1});
        }
    }
}

bool Visible(const Renderer& r, uint32_t mask) {
    const int layer = r.GetNode()->Layer();
    // The range check comes first because shifting a 32-bit value by 32 or more, or by a negative
    // amount, is undefined.
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// The renderers a camera draws, in drawing order, into s.renderers.
void CollectVisible(const Camera& cam) {
    State& s = S();
    s.renderers.clear();
    if (cam.cullingMask == 0) return;
    Scene::Listed(s.meshRenderers);
    Scene::Listed(s.spriteRenderers);
    for (auto* r : s.meshRenderers)
        if (Visible(*r, cam.cullingMask)) s.renderers.push_back(r);
    for (auto* r : s.spriteRenderers)
        if (Visible(*r, cam.cullingMask)) s.renderers.push_back(r);
    // Meshes and sprites were gathered separately and interleave here. std::sort does not keep the
    // order of equal elements, so creation order settles ties and keeps overlapping renderers from
    // swapping between frames.
    std::sort(s.renderers.begin(), s.renderers.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->CreationIndex() < b->CreationIndex();
    });
}

// The collected renderers of one kind: the world's, or those drawn at the target's own pixels.
void DrawRenderers(const Matrix4& viewProj, bool screenPixels) {
    // Reads the list left by CollectVisible and has to follow it for the same camera. RenderCamera
    // calls it once for the world and, where needed, once for the screen-pixel renderers.
    State& s = S();
    for (Renderer* r : s.renderers) {
        if (r->screenPixels != screenPixels) continue;
        Material* mat = r->GetMaterial();
        Shader* shader = mat ? mat->GetShader() : nullptr;
        if (!shader) shader = Shader::Find("Sprites/Default");
        if (!shader) continue;
        const Matrix4 mvp = viewProj * r->GetNode()->WorldMatrix();
        // Layer 0 alone counts as the world in the statistics.
        const int world = r->GetNode()->Layer() == 0 ? 1 : 0;
        if (r->Is<MeshRenderer>()) {
            Mesh* mesh = static_cast<MeshRenderer*>(r)->GetMesh();
            if (!mesh || mesh->Triangles().empty()) continue;
            const int count = static_cast<int>(mesh->Triangles().size());
            for (int pass = 0; pass < shader->PassCount(); ++pass) {
                // Counted before the GL check, so the numbers are also available without a
                // context.
                s.building.drawCalls++;
                s.building.worldDrawCalls += world;
                s.building.triangles += count / 3;
                if (!s.gl) continue;
                GpuMesh& g = MeshSlot(mesh->InstanceId());
                // Geometry is uploaded only when the mesh's version has moved on; a second pass or
                // a second camera reuses the buffers.
                if (g.version != mesh->Version()) {
                    UploadMesh(g, mesh->Vertices(), mesh->Colors(), mesh->UVs(), mesh->Triangles(), mesh->IsDynamic());
                    g.version = mesh->Version();
                }
                if (!BindPass(*shader, pass, mat, nullptr, mvp)) continue;
                // Colours and texture coordinates are used only if there is one for each vertex.
                DrawMesh(g, count, mesh->Colors().size() == mesh->Vertices().size(),
                            mesh->UVs().size() == mesh->Vertices().size());
            }
        } else if (r->Is<SpriteRenderer>()) {
            const auto& sr = static_cast<const SpriteRenderer&>(*r);
            Sprite* sp = sr.GetSprite();
            if (!sp) continue;
            BuildSprite(sr, *sp);
            for (int pass = 0; pass < shader->PassCount(); ++pass) {
                s.building.drawCalls++;
                s.building.worldDrawCalls += world;
                s.building.triangles += static_cast<int>(s.si.size() / 3);
                if (!s.gl) continue;
                UploadMesh(s.scratch, s.sv, s.sc, s.suv, s.si, true);
                // The sprite's texture is passed as the main texture, so it overrides the
                // material's own _MainTex.
                if (!BindPass(*shader, pass, mat, sp->GetTexture(), mvp)) continue;
                DrawMesh(s.scratch, static_cast<int>(s.si.size()), true, true);
            }
        }
    }
}


// FNV-1a over the values a frame's pixels depend on.
class Signature {
public:
    // Each byte is mixed in and then multiplied, so the order of the values counts as well as the
    // values themselves.
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    // Hashes the bit pattern: 0 and -0 differ although they compare equal, which costs no more
    // than an extra redraw.
    void Float(float v) { Bytes(&v, sizeof v); }
    void Rgba(const Color& c) { Float(c.r), Float(c.g), Float(c.b), Float(c.a); }
    void Tex(const TextureBase* t) {
        Int(t ? t->InstanceId() : 0);
        if (t) Int(static_cast<int64_t>(t->Version())), Int(t->Width()), Int(t->Height());
    }
    uint64_t Value() const { return h; }

private:
    uint64_t h = 1469598103934665603ull;
};

// Resolves a missing shader the same way as DrawRenderers does; the two have to stay in step or
// the signature would describe another shader than the one drawn.
void AddMaterial(Signature& sig, const Material* mat) {
    const Shader* shader = mat ? mat->GetShader() : nullptr;
    if (!shader) shader = Shader::Find("Sprites/Default");
    sig.Int(shader ? shader->InstanceId() : 0);
    if (!mat) return;
    sig.Int(mat->InstanceId());
    for (const Material::Property& p : mat->Properties()) {
        sig.Bytes(p.name.data(), p.name.size());
        sig.Int(static_cast<int>(p.kind));
        if (p.kind == Material::PropKind::Texture) {
            sig.Tex(p.texture.Get());
        } else {
            sig.Float(p.value.x), sig.Float(p.value.y), sig.Float(p.value.z), sig.Float(p.value.w);
        }
    }
}

// Everything the frame about to be drawn reads; nullopt when something it reads cannot be
// summed up (a post-processing hook without a key).
std::optional<uint64_t> FrameSignature() {
    // Anything new that affects the pixels of a frame has to be added below, or a change to it
    // alone would leave the old image on screen.
    State& s = S();
    Signature sig;
    sig.Int(s.nativeW), sig.Int(s.nativeH), sig.Int(s.nativeFbo), sig.Float(s.worldScale);
    for (Camera* cam : s.cameras) {
        // A hook can depend on settings that are not visible here, so without a key the frame
        // cannot be compared and is drawn.
        if (cam->postProcess && !cam->postProcessKey) return std::nullopt;
        sig.Tex(cam->targetTexture);
        sig.Float(cam->rect.x), sig.Float(cam->rect.y), sig.Float(cam->rect.width), sig.Float(cam->rect.height);
        sig.Int(static_cast<int>(cam->clearFlags));
        sig.Rgba(cam->backgroundColor);
        sig.Float(cam->orthographicSize);
        sig.Int(cam->cullingMask);
        const Vec3 p = cam->GetNode()->Position();
        sig.Float(p.x), sig.Float(p.y), sig.Float(p.z);
        sig.Int(cam->postProcess ? static_cast<int64_t>(cam->postProcessKey()) : 0);
        // Refills the shared list for this camera; RenderCamera collects it again when it draws.
        CollectVisible(*cam);
        for (const Renderer* r : s.renderers) {
            const Matrix4 world = r->GetNode()->WorldMatrix();
            sig.Bytes(world.m.data(), sizeof(float) * world.m.size());
            sig.Int(r->sortingOrder);
            sig.Int(r->screenPixels ? 1 : 0);
            AddMaterial(sig, r->GetMaterial());
            if (r->Is<MeshRenderer>()) {
                // An empty mesh draws nothing, however often it is refilled with nothing.
                const Mesh* mesh = static_cast<const MeshRenderer*>(r)->GetMesh();
                if (!mesh || mesh->Triangles().empty()) continue;
                sig.Int(1);
                sig.Int(mesh->InstanceId());
                sig.Int(static_cast<int64_t>(mesh->Version()));
            } else if (r->Is<SpriteRenderer>()) {
                const auto* sr = static_cast<const SpriteRenderer*>(r);
                const Sprite* sp = sr->GetSprite();
                // The 1 for meshes and 2 for sprites keep the two kinds apart in the hash.
                sig.Int(2);
                sig.Int(sp ? sp->InstanceId() : 0);
                if (sp) sig.Tex(sp->GetTexture());
                sig.Rgba(sr->color);
                sig.Int(static_cast<int>(sr->drawMode));
                sig.Float(sr->size.x), sig.Float(sr->size.y);
            }
        }
    }
    return sig.Value();
}

// Milliseconds since the last mark, once the GPU has finished what came before (pass timing only).
class PassClock {
public:
    explicit PassClock(bool on) : on(on) { Mark(); }
    double Lap() {
        // When timing is off neither the clock nor glFinish is touched, so normal frames do not
        // stall.
        if (!on) return 0;
        const auto before = last;
        Mark();
        return std::chrono::duration<double, std::milli>(last - before).count();
    }

private:
    void Mark() {
        if (!on) return;
        // GL commands are queued, so without waiting for them the lap would measure little more
        // than the time to submit them.
        if (S().gl) glFinish();
        last = std::chrono::steady_clock::now();
    }
    bool on;
    std::chrono::steady_clock::time_point last;
};

void BindViewport(GLuint fbo, int x, int y, int w, int h, bool scissor) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor box, so a camera that clears only its
    // part of a target needs it on.
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// The world into an offscreen target when it is scaled or post-processed, then the hook (or a
// copy) onto the viewport, then the screen-pixel renderers straight onto the viewport.
void RenderCamera(Camera& cam) {
    State& s = S();
    s.building.cameras++;
    RenderTexture* target = cam.targetTexture;
    const int tw = target ? target->Width() : s.nativeW, th = target ? target->Height() : s.nativeH;
    const int vx = static_cast<int>(cam.rect.x * static_cast<float>(tw) + 0.5f);
    const int vy = static_cast<int>(cam.rect.y * static_cast<float>(th) + 0.5f);
    const int vw = std::max(1, cam.PixelWidth()), vh = std::max(1, cam.PixelHeight());
    // The world scale applies to the screen only; a camera with a target texture fills it at full
    // size.
    const float scale = target ? 1.0f : s.worldScale;
    // A 1280x720 viewport at scale 0.5 renders its world at 640x360. The lower limit of 1 keeps a
    // tiny viewport from giving an empty target.
    const int ww = std::max(1, static_cast<int>(std::lround(static_cast<float>(vw) * scale)));
    const int wh = std::max(1, static_cast<int>(std::lround(static_cast<float>(vh) * scale)));
    CollectVisible(cam);
    bool anyWorld = false, anyScreen = false;
    for (const Renderer* r : s.renderers) (r->screenPixels ? anyScreen : anyWorld) = true;
    // A camera that sees only screen-pixel renderers (an overlay's) has no world to scale.
    const bool offscreen = cam.postProcess || (anyWorld && (ww != vw || wh != vh));
    RenderTexture* temp = offscreen ? RenderTexture::GetTemporary(ww, wh, 0, FilterMode::Bilinear) : nullptr;
    if (!target) s.building.worldWidth = temp ? ww : vw, s.building.worldHeight = temp ? wh : vh;
    PassClock clock(s.passTiming);
    if (s.gl) {
        if (temp) {
            BindViewport(TargetFbo(temp), 0, 0, ww, wh, false);
        } else {
            BindViewport(TargetFbo(target), vx, vy, vw, vh, true);
        }
        // A temporary target is cleared whatever clearFlags says, because what it holds is not
        // this camera's image.
        if (cam.clearFlags == CameraClear::SolidColor || temp) {
            const Color& c = cam.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
    const float halfH = cam.orthographicSize;
    // Taken from the viewport and not from the scaled target, so rounding the scaled size does not
    // change how much of the world is seen.
    const float halfW = halfH * static_cast<float>(vw) / static_cast<float>(vh);
    const Vec3 p = cam.GetNode()->Position();
    // Depth is not tested (sort orders decide); the wide z range keeps any z visible.
    const Matrix4 viewProj =
        Matrix4::Ortho(p.x - halfW, p.x + halfW, p.y - halfH, p.y + halfH, -1000, 1000);
    DrawRenderers(viewProj, false);
    s.building.worldMs += clock.Lap();
    if (temp) {
        // Set before the hook runs, because a Blit with a null destination reads these fields to
        // find the camera's viewport. They apply only until inPost is cleared.
        s.inPost = true;
        s.postFbo = TargetFbo(target);
        s.postX = vx, s.postY = vy, s.postW = vw, s.postH = vh;
        if (cam.postProcess) {
            cam.postProcess(temp, nullptr);
        } else {
            Graphics::Blit(temp, nullptr);
        }
        s.inPost = false;
        // Released only after the hook or the copy has read it.
        RenderTexture::ReleaseTemporary(temp);
        s.building.postMs += clock.Lap();
    }
    if (anyScreen) {
        if (s.gl) {
            // The world pass or a hook may have left another framebuffer and viewport bound.
            // Drawing here, after them, keeps these renderers at full resolution and out of the
            // post-processing.
            BindViewport(TargetFbo(target), vx, vy, vw, vh, false);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
        }
        DrawRenderers(viewProj, true);
        s.building.screenPixelsMs += clock.Lap();
    }
}

}  // namespace

namespace Graphics {

GraphicsBackend Backend() { return S().gl ? GraphicsBackend::GLES3 : GraphicsBackend::Null; }

void UseNullBackend() {
    if (S().gl) ShutdownGL();
}

bool InitGL() {
    State& s = S();
    // glGetString returns null when no context is current, which makes it a test for one.
    if (!glGetString(GL_VERSION)) {
        Log::Error("[Graphics] no current GL context");
        return false;
    }
    s.gl = true;
    // A new context has no earlier image to keep, so the first frame has to be drawn.
    s.lastSignature.reset();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string_view name = renderer ? renderer : "";
    s.software = false;
    // These names in the renderer string mark drivers that draw on the CPU.
    for (std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (name.find(cpu) != std::string_view::npos) s.software = true;
    GlBackend::Start();
    return true;
}

bool SoftwareRasterizer() { return S().gl && S().software; }

void ShutdownGL() {
    State& s = S();
    if (!s.gl) return;
    // GL objects are freed while gl is still set and the context still exists. A second call
    // returns above.
    FreeMesh(s.scratch);
    GlBackend::Stop();
    s.gl = false;
    s.nativeFbo = 0;
}

int ScreenWidth() { return S().nativeW; }
int ScreenHeight() { return S().nativeH; }


void SetScreenSize(int w, int h, uint32_t fbo) {
    State& s = S();
    // A minimum of 1 keeps sizes from reaching zero in later divisions. Size and framebuffer are
    // part of the signature, so a change here causes a redraw by itself.
    s.nativeW = std::max(1, w);
    s.nativeH = std::max(1, h);
    s.nativeFbo = fbo;
}

int NativeWidth() { return S().nativeW; }
int NativeHeight() { return S().nativeH; }

void SetWorldScale(float scale) {
    // NaN would pass through clamp unchanged, so values that are not finite become full scale
    // first.
    S().worldScale = std::isfinite(scale) ? std::clamp(scale, MinWorldScale, 1.0f) : 1.0f;
}

float WorldScale() { return S().worldScale; }

void SetPassTiming(bool on) { S().passTiming = on; }

// An empty signature equals no computed one, so the next frame is drawn.
void Invalidate() { S().lastSignature.reset(); }

void RenderFrame() {
    State& s = S();
    // Also drops what Blit counted since the last frame.
    s.building = {};
    Scene::Listed(s.cameras);
    // By depth, ties in scene order. An insertion sort: std::sort would take a heap buffer for
    // nothing, and there are only a few cameras.
    auto before = [](const Camera* a, const Camera* b) {
        return a->depth < b->depth || (a->depth == b->depth && Scene::TreeOrder(*a, *b));
    };
    for (size_t i = 1; i < s.cameras.size(); ++i)
        for (size_t j = i; j > 0 && before(s.cameras[j], s.cameras[j - 1]); --j) std::swap(s.cameras[j], s.cameras[j - 1]);
    if (s.gl) {
        // On a software rasteriser an unchanged frame costs as much as any other; an idle screen
        // should cost next to nothing.
        const std::optional<uint64_t> signature = FrameSignature();
        // The limit forces a redraw now and then even if nothing changes: with a limit of 3, two
        // frames are skipped and the third is drawn.
        if (signature && signature == s.lastSignature && s.undrawnFrames + 1 < MaxUndrawnFrames) {
            ++s.undrawnFrames;
            s.stats.drawn = false;  // the counts stay those of the image on the target
            return;
        }
        // Stored before drawing, so an Invalidate made while the cameras draw still holds for the
        // next frame. A frame without a signature stores none, and the one after it is drawn too.
        s.lastSignature = signature;
        s.undrawnFrames = 0;
    }
    s.inFrame = true;
    if (s.gl) {
        // Cameras draw only their own rectangles; whatever none covers (the bars beside a
        // narrower view after a resize) would otherwise keep old or undefined pixels.
        BindViewport(s.nativeFbo, 0, 0, s.nativeW, s.nativeH, false);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : s.cameras) RenderCamera(*c);
    if (s.gl) glBindFramebuffer(GL_FRAMEBUFFER, s.nativeFbo);
    s.inFrame = false;
    s.building.drawn = true;
    s.stats = s.building;
}

void Blit(TextureBase* source, RenderTexture* destination, Material* material, int pass) {
    State& s = S();
    s.building.blits++;
    if (!s.gl) return;
    // A target drawn outside a frame changes without a version the next frame could compare.
    if (!s.inFrame) Invalidate();
    Shader* shader = material ? material->GetShader() : nullptr;
    if (!shader) shader = Shader::Find("Hidden/Blit");
    if (!shader) return;
    // Checked here because BindPass indexes the shader's passes directly.
    if (pass < 0 || pass >= shader->PassCount()) {
        Log::Warning("[Graphics] Blit pass " + std::to_string(pass) + " out of range for " + shader->Name());
        return;
    }
    // The destination is the given texture, else the camera's viewport while its hook runs, else
    // the whole screen.
    if (destination) {
        glBindFramebuffer(GL_FRAMEBUFFER, TargetFbo(destination));
        glViewport(0, 0, destination->Width(), destination->Height());
    } else if (s.inPost) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.postFbo);
        glViewport(s.postX, s.postY, s.postW, s.postH);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, s.nativeFbo);
        glViewport(0, 0, s.nativeW, s.nativeH);
    }
    // A scissor box left on from earlier drawing would cut the quad.
    glDisable(GL_SCISSOR_TEST);
    // The corners span -1 to 1 on both axes, the whole viewport in clip space, so no camera is
    // involved.
    static const Vec3 quadV[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    static const Vec2 quadUv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    static const Color32 quadC[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    static const uint32_t quadI[6] = {0, 1, 3, 0, 3, 2};
    // Uploaded on each call because sprites write to the same scratch mesh.
    UploadMesh(s.scratch, quadV, quadC, quadUv, quadI, true);
    // The source overrides the material's _MainTex; with a null source the material's own is used,
    // or white if it has none.
    if (!BindPass(*shader, pass, material, source, Matrix4{})) return;
    DrawMesh(s.scratch, 6, true, true);
    s.building.drawCalls++;
}

Stats LastFrameStats() { return S().stats; }

std::vector<Color32> ReadScreenPixels() {
    const State& s = S();
    // Reads the framebuffer given to SetScreenSize at its native size, whatever the world scale
    // is.
    return ReadFramebuffer(s.nativeFbo, s.nativeW, s.nativeH);
}

}  // namespace Graphics
}  // namespace lumo
