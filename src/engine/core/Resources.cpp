/*
 * Loads shaders, PNG textures, sprites and WAV clips by name from one assets folder, which is
 * chosen once, on the first call that needs it. Textures and clips are looked up in a shared
 * store; on a miss the file is checked for, read whole, decoded and the result kept. A sprite is
 * cached the same way but gets its pixels through the texture loader. Text can also be read on a
 * detached thread that reports through a shared request object.
 */
#include "engine/core/Resources.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "shared/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace lumo::Resources {
namespace {

// The build stages the assets beside bin/ and a package installs them under share/, so a program
// finds them from its own folder wherever the build or the package was put.
std::string FindRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("LUMO_ASSETS_DIR"); env && *env) return env;
#ifdef LUMO_ASSETS_DIR
    return LUMO_ASSETS_DIR;
#else
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string tried;
    if (!ec) {
        for (const char* rel : {"../assets", "../share/" LUMO_PACKAGE_NAME "/assets"}) {
            // A program at /opt/x/bin/game gives /opt/x/bin/../assets, which normalises to
            // /opt/x/assets.
            const std::filesystem::path dir = (program.parent_path() / rel).lexically_normal();
            if (std::filesystem::is_directory(dir, ec)) return dir.string();
            tried += (tried.empty() ? "" : ", ") + dir.string();
        }
    }
    Log::Warning("[Resources] no assets folder beside the program (" + (tried.empty() ? "its path is unknown" : tried) +
                 "); reading ./assets (LUMO_ASSETS_DIR names another)");
    return "assets";
#endif
}

// The maps hold AssetRefs, not plain pointers: a loader tests Get() and loads again when it gives
// null, overwriting the old entry.
struct Store {
    std::string root;
    std::unordered_map<std::string, AssetRef<Texture>> textures;
    std::unordered_map<std::string, AssetRef<Sprite>> sprites;
    std::unordered_map<std::string, AssetRef<AudioClip>> clips;
};

Store& St() {
    static Store s = [] {
        Store st;
        st.root = FindRoot();
        return st;
    }();
    return s;
}

std::string PathOf(const std::string& rel) { return St().root + "/" + rel; }

std::optional<std::string> ReadBytes(const std::string& rel) {
    std::ifstream in(PathOf(rel), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Copied with memcpy because a field may sit at an unaligned offset. The bytes are taken in the
// host's order, so this relies on a little-endian machine, as WAV is. The caller makes sure that 4
// bytes exist at that offset.
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t U16(const std::string& b, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// RIFF/WAVE: PCM 8/16-bit or 32-bit float, any channel count (averaged to mono).
bool ParseWav(const std::string& b, std::vector<float>& out, int& rate, std::string& why) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        why = "not a RIFF/WAVE file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const size_t len = U32(b, at + 4);
        const size_t body = at + 8;
        // Compared with what is left rather than added to body; the loop condition already ensures
        // body <= b.size(), so the subtraction cannot wrap.
        if (len > b.size() - body) {
            why = "truncated chunk " + id;
            return false;
        }
        // The last field read below ends at byte 16, hence the least length.
        if (id == "fmt " && len >= 16) {
            format = U16(b, body);
            channels = U16(b, body + 2);
            rate = static_cast<int>(U32(b, body + 4));
            bits = U16(b, body + 14);
        } else if (id == "data") {
            // Samples can be decoded only once fmt has been read, so the order of the chunks
            // matters.
            if (channels < 1 || rate < 1) {
                why = "data before a valid fmt chunk";
                return false;
            }
            // Format 1 is integer PCM and 3 is IEEE float.
            const bool pcm = format == 1 && (bits == 8 || bits == 16);
            const bool flt = format == 3 && bits == 32;
            if (!pcm && !flt) {
                why = "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits);
                return false;
            }
            const size_t bytesPer = static_cast<size_t>(bits / 8);
            // A trailing partial frame is dropped: 403 bytes of 16-bit stereo give 403 / 4 = 100
            // frames.
            const size_t frames = len / (bytesPer * static_cast<size_t>(channels));
            out.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    const size_t p = body + (f * static_cast<size_t>(channels) + static_cast<size_t>(c)) * bytesPer;
                    if (bits == 8) {
                        // 8-bit WAV samples are unsigned with silence at 128, so 0 maps to -1 and
                        // 192 to 0.5.
                        sum += (static_cast<float>(static_cast<uint8_t>(b[p])) - 128.0f) / 128.0f;
                    } else if (bits == 16) {
                        // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.
                        sum += static_cast<float>(static_cast<int16_t>(U16(b, p))) / 32768.0f;
                    } else {
                        float v = 0;
                        std::memcpy(&v, b.data() + p, 4);
                        sum += v;
                    }
                }
                out[f] = sum / static_cast<float>(channels);
            }
            return true;
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26.
        at = body + len + (len & 1);
    }
    why = "no data chunk";
    return false;
}

}  // namespace

const std::string& Root() { return St().root; }
// Assets already in the store stay there and are still returned by name after the root changes.
void SetRoot(std::string dir) { St().root = std::move(dir); }

std::optional<std::string> ReadText(const std::string& rel) { return ReadBytes(rel); }

std::shared_ptr<TextRequest> RequestText(const std::string& rel, int timeoutMs) {
    auto request = std::make_shared<TextRequest>(rel, timeoutMs);
#ifdef __EMSCRIPTEN__
    // The browser build has no threads, and its packaged files are already in memory.
    if (auto text = ReadBytes(rel)) {
        request->Finish(true, std::move(*text));
    } else {
        request->Finish(false, "cannot open " + PathOf(rel));
    }
    return request;
#endif
    // The thread owns a share of the request, so an abandoned or timed-out read ends harmlessly.
    std::thread([request, path = PathOf(rel)] {
        // The path was built on the calling thread, so this thread never touches the store.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            request->Finish(false, "cannot open " + path);
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        request->Finish(true, ss.str());
    }).detach();
    return request;
}

bool Exists(const std::string& rel) {
    std::error_code ec;
    // With the error code overload a failure gives false instead of an exception.
    return std::filesystem::is_regular_file(PathOf(rel), ec);
}

Shader* LoadShader(const std::string& name) {
    const std::string rel = name + ".shader";
    auto text = ReadBytes(rel);
    if (!text) {
        // A missing shader is logged as an error, unlike a missing texture or clip, which returns
        // null silently.
        Log::Error("[Resources] shader " + name + " not found at " + PathOf(rel));
        return nullptr;
    }
    return Shader::FromSource(name, *text);
}

Texture* LoadTexture(const std::string& name) {
    Store& s = St();
    if (auto it = s.textures.find(name); it != s.textures.end())
        if (Texture* t = it->second.Get()) return t;
    const std::string rel = name + ".png";
    if (!Exists(rel)) return nullptr;
    auto bytes = ReadBytes(rel);
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);  // engine textures keep row 0 at the bottom
    // The 4 asks for RGBA whatever the file holds, which the cast to Color32 and the w * h count
    // below rely on.
    unsigned char* data = bytes ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                        static_cast<int>(bytes->size()), &w, &h, &n, 4)
                                : nullptr;
    if (!data) {
        Log::Warning("[Resources] " + rel + " could not be read as PNG; ignored");
        return nullptr;
    }
    Texture* t = Texture::Create(w, h, FilterMode::Bilinear, name);
    t->SetPixels32({reinterpret_cast<const Color32*>(data), static_cast<size_t>(w) * static_cast<size_t>(h)});
    t->Apply();
    stbi_image_free(data);
    s.textures[name] = t;
    return t;
}

Sprite* LoadSprite(const std::string& name) {
    Store& s = St();
    if (auto it = s.sprites.find(name); it != s.sprites.end())
        if (Sprite* sp = it->second.Get()) return sp;
    Texture* t = LoadTexture(name);
    if (!t) return nullptr;
    // At 100 pixels per unit a 200 by 100 texture makes a sprite 2 by 1 units.
    Sprite* sp = Sprite::Create(t, {0, 0, static_cast<float>(t->Width()), static_cast<float>(t->Height())},
                                {0.5f, 0.5f}, 100, {}, name);
    s.sprites[name] = sp;
    return sp;
}

AudioClip* LoadAudioClip(const std::string& name) {
    Store& s = St();
    if (auto it = s.clips.find(name); it != s.clips.end())
        if (AudioClip* c = it->second.Get()) return c;
    const std::string rel = name + ".wav";
    if (!Exists(rel)) return nullptr;
    auto bytes = ReadBytes(rel);
    std::vector<float> samples;
    int rate = 0;
    // Stands when the file cannot be read; ParseWav sets its own reason on each failure.
    std::string why = "unreadable";
    if (!bytes || !ParseWav(*bytes, samples, rate, why)) {
        Log::Warning("[Resources] " + rel + ": " + why + "; ignored");
        return nullptr;
    }
    AudioClip* c = AudioClip::Create(name, std::move(samples), rate);
    s.clips[name] = c;
    return c;
}

// The root stays as it is; only the cached entries go.
void ResetForTests() {
    Store& s = St();
    s.textures.clear();
    s.sprites.clear();
    s.clips.clear();
}

}  // namespace lumo::Resources
