/*
 * Creates GPU colour targets and recycles temporary ones through a shared pool. GetTemporary marks
 * a target as in use and ReleaseTemporary only clears that mark, so the target stays alive for the
 * next matching request. ReleaseAllTemporary is what destroys the idle ones.
 */
#include "engine/gfx/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "gfx/gl/GlBackend.h"
#include "shared/Log.h"

namespace lumo {
namespace {
std::vector<AssetRef<RenderTexture>>& Pool() {
    static std::vector<AssetRef<RenderTexture>> pool;
    return pool;
}
}  // namespace

RenderTexture::RenderTexture(std::string n, int w, int h, int depth, FilterMode f)
    : TextureBase(std::move(n), w, h, f), depthBits(depth) {}

RenderTexture* RenderTexture::Create(int w, int h, int depth, FilterMode filter, std::string name) {
    if (w < 1 || h < 1 || w > 8192 || h > 8192) {
        Log::Warning("[Engine] render texture size " + std::to_string(w) + "x" + std::to_string(h) +
                     " out of range; clamped to 1..8192");
        w = std::clamp(w, 1, 8192);
        h = std::clamp(h, 1, 8192);
    }
    return Register(std::unique_ptr<RenderTexture>(new RenderTexture(std::move(name), w, h, depth, filter)));
}

RenderTexture* RenderTexture::GetTemporary(int w, int h, int depth, FilterMode filter) {
    // Clamping comes before the search, so a request for width 0 can match a pooled target of
    // width 1.
    w = std::clamp(w, 1, 8192);
    h = std::clamp(h, 1, 8192);
    for (auto& ref : Pool()) {
        RenderTexture* rt = ref.Get();
        // Size and depth must match exactly; the filter need not, as it is switched on the reused
        // target.
        if (rt && !rt->inUse && rt->width == w && rt->height == h && rt->depthBits == depth) {
            rt->inUse = true;
            if (rt->filter != filter) rt->SetFilter(filter);
            return rt;
        }
    }
    auto& pool = Pool();
    // References to targets destroyed elsewhere read as null; they are swept out here, before the
    // pool grows.
    pool.erase(std::remove_if(pool.begin(), pool.end(), [](const auto& r) { return !r.Get(); }), pool.end());
    RenderTexture* rt = Create(w, h, depth, filter, "Temporary");
    rt->temporary = true;
    rt->inUse = true;
    pool.push_back(rt);
    return rt;
}

void RenderTexture::ReleaseTemporary(RenderTexture* rt) {
    // Null and already destroyed targets are accepted and do nothing.
    if (!rt || !Asset::IsAlive(rt)) return;
    if (!rt->temporary) {
        Log::Warning("[Engine] ReleaseTemporary on a render texture that is not temporary; ignored");
        return;
    }
    rt->inUse = false;
}

void RenderTexture::ReleaseAllTemporary() {
    for (auto& ref : Pool()) {
        RenderTexture* rt = ref.Get();
        // Targets still in use survive and keep their place in the pool.
        if (rt && !rt->inUse) Asset::Destroy(rt);
    }
    auto& pool = Pool();
    pool.erase(std::remove_if(pool.begin(), pool.end(), [](const auto& r) { return !r.Get(); }), pool.end());
}

std::vector<Color32> RenderTexture::ReadPixels() const {
    if (!GlBackend::Active()) return {};
    auto* self = const_cast<RenderTexture*>(this);  // the first read may have to make the target
    // Upload supplies the GL object whose framebuffer is read.
    return GlBackend::ReadFramebuffer(GlBackend::Upload(self)->fbo, width, height);
}

}  // namespace lumo
