/*
 * Turns short game events into fading screen effects and draws them over the camera's picture.
 * Flash, Kick, Shake, HitStop and SlowMo only store strengths and timers in shared fields; Step,
 * run by Update, fades them on unscaled time, moves the node around home and sets the game clock's
 * scale. Awake hooks Render and RenderKey into the camera on the same node, where Render reads
 * those fields, builds the bloom and composites it with the source.
 */
#include "view/PostFx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameClock.h"
#include "engine/core/Node.h"
#include "engine/core/Noise.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "shared/Log.h"
#include "shared/MathUtil.h"
#include "shared/Photometry.h"

namespace lumo {

PostFx* PostFx::I = nullptr;

namespace {

constexpr float ScanLines = 0.05f;
constexpr int PassBright = 0;
constexpr int PassDown = 1;
constexpr int PassUp = 2;
constexpr int PassComposite = 3;
constexpr int PassScaleUp = 4;

float MoveTowards(float v, float target, float maxDelta) {
    if (std::abs(target - v) <= maxDelta) return target;
    return v + (target > v ? maxDelta : -maxDelta);
}

}  // namespace

void PostFx::SetHome(Vec3 p) {
    home = p;
    if (Node* n = GetNode()) n->SetPosition(p);
}

float PostFx::ShakeScale(ShakeLevel level) {
    switch (level) {
        case ShakeLevel::Off: return 0;
        case ShakeLevel::Low: return 0.5f;
        case ShakeLevel::Full: break;
    }
    return 1;
}

// Finds the cap by bisection: 14 halvings of the range 0 to 1 narrow it to 1/16384, and the
// passing end is returned, so the answer errs low. This relies on every strength below a passing
// one passing too.
float PostFx::FlashCap(Color c) {
    // Under the overlay may lie any grey or any dark saturated colour; the worst of them decides.
    static constexpr float Greys[] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    static constexpr Color Tints[] = {{0.4f, 0, 0, 1}, {0, 0.4f, 0, 1}, {0, 0, 0.4f, 1}, {0.4f, 0, 0.4f, 1}, {0.8f, 0.05f, 0.1f, 1}};
    auto within = [c](float a) {
        auto check = [c, a](Color under) {
            const Color over{under.r + (c.r - under.r) * a, under.g + (c.g - under.g) * a, under.b + (c.b - under.b) * a, 1};
            const float l0 = Photometry::RelativeLuminance(under), l1 = Photometry::RelativeLuminance(over);
            if (std::abs(l1 - l0) >= ReducedChange && std::min(l0, l1) < Photometry::DarkerBelow) return false;
            return std::abs(Photometry::RedValue(over) - Photometry::RedValue(under)) < ReducedRedChange;
        };
        for (const float g : Greys)
            if (!check({g, g, g, 1})) return false;
        for (const Color& t : Tints)
            if (!check(t)) return false;
        return true;
    };
    float lo = 0, hi = 1;
    if (within(hi)) return hi;
    for (int i = 0; i < 14; i++) {
        const float mid = (lo + hi) / 2;
        (within(mid) ? lo : hi) = mid;
    }
    return lo;
}

// A weaker flash does not replace a stronger one still fading. With 0.5 on screen, a request for
// 0.55 takes over without counting as an onset, while 0.65 must pass the onset limit.
void PostFx::Flash(Color c, float a) {
    if (settings.reduceFlashing) a = std::min(a, FlashCap(c));
    if (a < flash.a) return;
    if (a - flash.a >= OnsetRise) {
        // The oldest of the last three onsets less than a second ago: a fourth would strobe.
        if (clock - onsets.front() < 1) return;
        // Drops the oldest onset to make room. After onsets at 5.0, 5.2 and 5.4, a request at 5.9
        // is refused; one at 6.1 passes and leaves 5.2, 5.4 and 6.1.
        std::rotate(onsets.begin(), onsets.begin() + 1, onsets.end());
        onsets.back() = clock;
    }
    flash = {c.r, c.g, c.b, a};
}

void PostFx::Kick(float amount) { chroma = std::max(chroma, amount * ShakeScale(settings.shake)); }

void PostFx::Shake(float amount) {
    trauma = std::min(1.0f, std::max(trauma, amount * ShakeScale(settings.shake)));
}

void PostFx::HitStop(float realSeconds) { stop = std::max(stop, realSeconds); }

// HitStop keeps the longer of two times, but here the latest call wins, even when it is shorter.
void PostFx::SlowMo(float scale, float realSeconds) {
    slowTimer = realSeconds;
    slowScale = scale;
}

void PostFx::ResetTime() {
    stop = 0;
    slowTimer = 0;
    GameClock::SetScale(1);
}

float PostFx::Step(float unscaledDt, float unscaledTime) {
    // A stall uses up at most 0.05 s of an effect, so a full flash still has 0.89 of its strength
    // afterwards. The onset clock takes the whole time, because its limit is in real seconds.
    const float u = std::min(unscaledDt, 0.05f);
    clock += unscaledDt;
    flash.a = MoveTowards(flash.a, 0, 2.2f * u);
    chroma = chroma * (1.0f - Clamp01(1.0f - std::exp(-7.0f * u)));
    trauma = MoveTowards(trauma, 0, 2.4f * u);

    const float p = Noise::Perlin(38.0f * unscaledTime, 0);
    const float q = Noise::Perlin(0, 41.0f * unscaledTime);
    // Squaring makes weak shakes much smaller: trauma 1 gives 1.3, trauma 0.5 gives 0.325. The
    // offset is added to home, so it does not accumulate.
    const float k = 1.3f * trauma * trauma;
    if (Node* n = GetNode()) n->SetPosition(home + Vec3(2.0f * (p - 0.5f), 2.0f * (q - 0.5f), 0) * k);

    // Pause outranks hit-stop, which outranks slow motion. Only the branch taken counts its timer
    // down, so slow motion waits for a hit-stop to finish, and both wait during a pause.
    float scale = 1;
    if (GameClock::Paused()) {
        scale = 0;
    } else if (stop > 0) {
        stop -= u;
        scale = 0.04f;
    } else if (slowTimer > 0) {
        slowTimer -= u;
        scale = slowScale;
    }
    GameClock::SetScale(scale);
    return scale;
}

// The bright pass writes straight into a quarter-size target (sixteen source texels in four
// bilinear taps), so no full chain pass ever runs at half size; the smallest level is 1/64 as before.
int PostFx::ChainLevels(int w, int h) {
    // A side below 32 gives no level. 1920x1080 gives 480x270, 240x135, 120x67, 60x33 and 30x16,
    // where the limit of five stops it; 64x64 gives 16x16 and 8x8.
    int n = 0;
    w /= 2;
    h /= 2;
    while (w >= 16 && h >= 16 && n < 5) {
        w /= 2;
        h /= 2;
        n++;
    }
    return n;
}

void PostFx::Render(RenderTexture* source, RenderTexture* destination) {
    if (!mat || !source) {
        Graphics::Blit(source, destination);
        return;
    }
    mat->SetFloat("_Threshold", 0.42f);

    const int n = ChainLevels(source->Width(), source->Height());
    // Repeats the halving in ChainLevels, so the two must change together.
    int w = source->Width() / 2, h = source->Height() / 2;
    for (int i = 0; i < n; i++) {
        w /= 2;
        h /= 2;
        RenderTexture* rt = RenderTexture::GetTemporary(w, h, 0, FilterMode::Bilinear);
        if (i == 0) {
            Graphics::Blit(source, rt, mat, PassBright);
        } else {
            Graphics::Blit(chain[static_cast<size_t>(i - 1)], rt, mat, PassDown);
        }
        chain[static_cast<size_t>(i)] = rt;
    }

    // Walks from the smallest level up, each pass taking the bloom so far and the next larger
    // level. The chain still holds last, so only intermediate results are released here. With one
    // level the loop is skipped and bloom is chain[0] itself.
    RenderTexture* bloom = nullptr;
    if (n > 0) {
        RenderTexture* last = chain[static_cast<size_t>(n - 1)];
        bloom = last;
        for (int j = n - 2; j >= 0; j--) {
            RenderTexture* level = chain[static_cast<size_t>(j)];
            RenderTexture* rt = RenderTexture::GetTemporary(level->Width(), level->Height(), 0, FilterMode::Bilinear);
            mat->SetTexture("_BaseTex", level);
            Graphics::Blit(bloom, rt, mat, PassUp);
            if (bloom != last) RenderTexture::ReleaseTemporary(bloom);
            bloom = rt;
        }
    }

    // A frame smaller than 16 pixels has no bloom level at all: composite without bloom.
    mat->SetTexture("_BloomTex", bloom ? static_cast<TextureBase*>(bloom) : source);
    // 0.6 over five levels gives the glow the strength 0.5 gave six.
    mat->SetFloat("_Intensity", bloom ? 0.6f : 0.0f);
    mat->SetFloat("_Chroma", chroma + 0.0012f);
    mat->SetFloat("_Vignette", 0.9f);
    mat->SetFloat("_Scan", ScanLines);
    mat->SetFloat("_Overdrive", settings.reduceFlashing ? std::min(overdrive, ReducedOverdrive) : overdrive);
    mat->SetColor("_Flash", flash);
    const Camera* cam = GetNode()->GetComponent<Camera>();
    const bool scaled = !destination && cam && mat->GetShader()->PassCount() > PassScaleUp &&
                        (source->Width() != cam->PixelWidth() || source->Height() != cam->PixelHeight());
    if (scaled) {
        // A world drawn small is graded at its own size, where each pixel is cheap, and brought
        // up to the screen by a pass of one texture read with the scan lines and the flash.
        RenderTexture* graded = RenderTexture::GetTemporary(source->Width(), source->Height(), 0, FilterMode::Bilinear);
        // Both are drawn by the second pass at screen size; left set here, they would be applied
        // twice.
        mat->SetFloat("_Scan", 0);
        mat->SetColor("_Flash", {0, 0, 0, 0});
        Graphics::Blit(source, graded, mat, PassComposite);
        mat->SetFloat("_Scan", ScanLines);
        mat->SetColor("_Flash", flash);
        Graphics::Blit(graded, destination, mat, PassScaleUp);
        RenderTexture::ReleaseTemporary(graded);
    } else {
        Graphics::Blit(source, destination, mat, PassComposite);
    }

    // With one level bloom is the chain's own texture, which the loop below releases.
    if (n > 0 && bloom != chain[static_cast<size_t>(n - 1)]) RenderTexture::ReleaseTemporary(bloom);
    for (int i = 0; i < n; i++) {
        RenderTexture::ReleaseTemporary(chain[static_cast<size_t>(i)]);
        chain[static_cast<size_t>(i)] = nullptr;
    }
    mat->SetTexture("_BaseTex", nullptr);
    mat->SetTexture("_BloomTex", nullptr);
}

uint64_t PostFx::RenderKey() const {
    // Render reads nothing else that changes: the threshold, vignette and scan lines are fixed.
    uint64_t h = 1469598103934665603ull;
    // Anything variable that Render starts to read must join this list, or two different results
    // could share a key.
    for (float v : {chroma, flash.r, flash.g, flash.b, flash.a, overdrive, settings.reduceFlashing ? 1.0f : 0.0f}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h ^ static_cast<uint64_t>(mat ? mat->InstanceId() : 0);
}

void PostFx::Awake() {
    I = this;
    Shader* shader = Resources::LoadShader("Shaders/LumoPost");
    if (!shader || shader->PassCount() < 4) {
        Log::Warning("[PostFx] shader \"Shaders/LumoPost\" missing or incomplete; drawing without bloom");
    } else {
        mat = Material::Create(shader, "LumoPost");
    }
    Camera* cam = GetNode()->GetComponent<Camera>();
    if (cam && mat) {
        cam->postProcess = [this](RenderTexture* src, RenderTexture* dst) { Render(src, dst); };
        cam->postProcessKey = [this] { return RenderKey(); };
    } else if (!cam) {
        Log::Warning("[PostFx] not on a camera; the bloom is off");
    }
}

// On scaled time a hit-stop at 0.04 would slow its own countdown 25 times, and a pause would
// freeze the fades.
void PostFx::Update() { Step(Time::UnscaledDeltaTime(), Time::UnscaledTime()); }

void PostFx::OnDestroy() {
    // The hooks capture this, so they must go before the component does.
    if (Camera* cam = GetNode()->GetComponent<Camera>()) {
        cam->postProcess = nullptr;
        cam->postProcessKey = nullptr;
    }
    Asset::Destroy(mat);
    mat = nullptr;
    if (I == this) I = nullptr;
}

void PostFx::Stop() { I = nullptr; }

}  // namespace lumo
