// Writes what the code generates, for artists and testers: textures as PNG or raw RGBA, clips as
// WAV or raw floats, and a headless screenshot of the gallery scene.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "BattleShot.h"
#include "driver/GalleryScene.h"
#include "engine/core/Input.h"
#include "engine/gfx/PngWriter.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "shared/Log.h"
#include "view/PostFx.h"
#include "view/Sfx.h"
#include "view/TexGen.h"

namespace lumo {
namespace {

// A picture on its way to a file: px holds w * h pixels, row after row.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<Color32> px;  // row 0 at the bottom
};

constexpr long AppIconMin = 16, AppIconMax = 1024;

void Usage(std::ostream& out) {
    out << "usage: lumo-assets png NAME OUT.png     NAME: dot streak ring beam square white | icon:NAME | skyline\n"
                 "       lumo-assets icon SIZE OUT.png [--maskable | --square]   the game's own icon, SIZE 16..1024 pixels\n"
                 "       lumo-assets wav CLIP OUT.wav\n"
                 "       lumo-assets raw NAME OUT         NAME as for png (RGBA8, row 0 = bottom) or clip:NAME (f32 LE)\n"
                 "       lumo-assets list               every texture, icon and clip name (names are case-sensitive)\n"
                 "       lumo-assets shot OUT.png [--frames N] [--size WxH] [--tap X,Y]...   the gallery; taps in pixels from the bottom-left\n"
                 "       lumo-assets shot OUT.png --battle LEVEL --seconds S [...]   a battle frame (shot X --battle lists its options)\n"
           "       lumo-assets --help\n";
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter because std::tolower is undefined for negative char values.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Looks up "skyline", then the "icon:" prefix, then the plain shapes. An empty result means the
// reason is already on stderr, so callers just exit with 1.
std::optional<Image> TextureImage(const std::string& name) {
    if (name == "skyline") return Image{TexGen::SkylineW, TexGen::SkylineH, TexGen::SkylinePixels()};
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (name.rfind("icon:", 0) == 0) {
        const std::string icon = name.substr(5);
        if (!TexGen::HasIcon(icon)) {
            std::cerr << "unknown icon '" << icon << "'";
            for (const std::string& known : TexGen::IconNames())
                if (SameIgnoringCase(known, icon)) std::cerr << " (names are case-sensitive: icon:" << known << ")";
            std::cerr << "; lumo-assets list shows them all\n";
            return std::nullopt;
        }
        return Image{128, 128, TexGen::IconPixels(icon)};
    }
    if (const TexGen::ShapeInfo* s = TexGen::FindShape(name))
        return Image{s->w, s->h, TexGen::Pixels(s->w, s->h, [s](float u, float v) { return s->pixel(u, v); })};
    std::cerr << "unknown texture '" << name << "' (try: lumo-assets list)\n";
    return std::nullopt;
}

// Builds the whole set of clips to find one by its exact name. An empty result has already been
// reported on stderr.
std::optional<std::vector<float>> ClipSamples(const std::string& name) {
    // The explicit std::move is needed: samples is a structured binding, which a return statement
    // would copy.
    for (auto& [n, samples] : Sfx::BuildClips())
        if (n == name) return std::move(samples);
    std::cerr << "unknown clip '" << name << "' (try: lumo-assets list)\n";
    return std::nullopt;
}

// Replaces an existing file. A failed open leaves the stream in a failed state, so the one test
// after the write catches that too.
bool WriteBytes(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

// Appends the low n bytes of v, lowest first, whatever the host's byte order: 0x1234 with n = 2
// gives 34 12. n must not exceed 4, the width of v.
void PutLe(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// 16-bit PCM mono: what every player opens. `raw clip:NAME` gives the exact floats.
bool WriteWav(const std::string& path, const std::vector<float>& samples) {
    std::string data;
    data.reserve(samples.size() * 2);
    for (float f : samples) {
        // Clamping first keeps the scaled value within 16 bits: 1.7 becomes 32767 and -1.7 becomes
        // -32767, where an unclamped value would wrap round in the cast.
        const float c = f < -1 ? -1 : (f > 1 ? 1 : f);
        const auto v = static_cast<int16_t>(std::lrint(c * 32767.0f));
        PutLe(data, static_cast<uint16_t>(v), 2);
    }
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header, hence 36. 100 samples
    // make 200 data bytes, a size of 236 and a file of 244 bytes.
    PutLe(w, static_cast<uint32_t>(36 + data.size()), 4);
    w += "WAVEfmt ";
    // The format chunk is 16 bytes: PCM, one channel, 44100 samples a second, 88200 bytes a
    // second, 2 bytes per sample frame, 16 bits per sample. Rate and byte rate must change
    // together.
    PutLe(w, 16, 4);
    PutLe(w, 1, 2);
    PutLe(w, 1, 2);
    PutLe(w, 44100, 4);
    PutLe(w, 44100 * 2, 4);
    PutLe(w, 2, 2);
    PutLe(w, 16, 2);
    w += "data";
    PutLe(w, static_cast<uint32_t>(data.size()), 4);
    w += data;
    return WriteBytes(path, w.data(), w.size());
}

// Draws the gallery and returns the exit status: 3 without a graphics context, 1 when the PNG
// cannot be written, otherwise 0. The caller has already checked the ranges of frames, w and h.
int Shot(const std::string& out, int frames, int w, int h, const std::vector<Vec2>& taps) {
    auto ctx = OffscreenContext::Create(w, h);
    if (!ctx) {
        std::cerr << "no offscreen GLES 3 context here (EGL surfaceless Mesa)\n";
        return 3;
    }
    Gallery::GalleryScene* g = Gallery::Build();
    // A few bursts at fixed places, so a still frame shows the particles and the bloom.
    const float H = g->viewHeight;
    // Heights are fractions of the view height, so the bursts keep their relative places when
    // --size changes the proportions.
    g->Burst({9, H * 0.35f}, 70, 20);
    g->Burst({27, H * 0.55f}, 70, 20);
    g->Burst({18, H * 0.2f}, 90, 24);
    if (PostFx::I) PostFx::I->Flash({1, 0.8f, 0.5f, 1}, 0.15f);
    // All taps go in together when the callback gets index 1, each as a press of pointer 0 with no
    // release. A run too short to reach that index feeds none.
    ctx->RunFrames(frames, 1.0f / 60.0f, [&](int i) {
        if (i == 1)
            for (Vec2 t : taps) Input::FeedPointer({0, PointerPhase::Down, t});
    });
    if (!ctx->WritePng(out)) return 1;
    std::cout << "wrote " << out << " (" << w << "x" << h << ", " << frames << " frames)\n";
    return 0;
}

// Picks the command and returns the exit status. A known command with the wrong number of
// arguments matches no branch and ends at the usage text with status 2.
int Run(int argc, char** argv) {
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    const std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        Usage(std::cout);
        return 0;
    }
    if (cmd == "list") {
        std::cout << "textures:";
        for (const auto& s : TexGen::Shapes()) std::cout << " " << s.key;
        std::cout << " skyline\nicons:";
        for (const auto& n : TexGen::IconNames()) std::cout << " icon:" << n;
        std::cout << "\nclips:";
        for (const auto& [n, samples] : Sfx::BuildClips()) std::cout << " " << n << "(" << samples.size() << ")";
        std::cout << "\n";
        return 0;
    }
    if (cmd == "png" && argc == 4) {
        auto img = TextureImage(argv[2]);
        // && binds tighter than ?:, so a missing image and a failed write both give 1, and img is
        // not dereferenced when empty.
        return img && WritePng(argv[3], img->w, img->h, img->px) ? 0 : 1;
    }
    // Empty for an unknown flag or a wrong argument count, which sends the icon command to the
    // usage text. A value therefore also proves that argv[2] and argv[3] exist.
    const auto iconShape = [&]() -> std::optional<TexGen::AppIconShape> {
        if (argc == 4) return TexGen::AppIconShape::Plate;
        if (argc == 5 && std::strcmp(argv[4], "--maskable") == 0) return TexGen::AppIconShape::Maskable;
        if (argc == 5 && std::strcmp(argv[4], "--square") == 0) return TexGen::AppIconShape::Square;
        return std::nullopt;
    };
    if (cmd == "icon" && iconShape()) {
        char* end = nullptr;
        const long size = std::strtol(argv[2], &end, 10);
        // "64px" fails on the leftover text; an empty argument leaves nothing over but reads as 0,
        // below the minimum. The range is tested on the long, before it is narrowed to int.
        if (*end != '\0' || size < AppIconMin || size > AppIconMax) {
            std::cerr << "icon size must be " << AppIconMin << ".." << AppIconMax << " pixels, not '" << argv[2] << "'\n";
            return 2;
        }
        const int n = static_cast<int>(size);
        return WritePng(argv[3], n, n, TexGen::AppIconPixels(n, *iconShape())) ? 0 : 1;
    }
    if (cmd == "wav" && argc == 4) {
        auto s = ClipSamples(argv[2]);
        return s && WriteWav(argv[3], *s) ? 0 : 1;
    }
    if (cmd == "raw" && argc == 4) {
        const std::string name = argv[2];
        if (name.rfind("clip:", 0) == 0) {
            auto s = ClipSamples(name.substr(5));
            if (!s) return 1;
            std::string bytes;
            for (float f : *s) {
                uint32_t u = 0;
                // Copies the float's bits, so PutLe can write them in a fixed byte order: 1.0 is
                // 0x3F800000 and becomes 00 00 80 3F.
                std::memcpy(&u, &f, 4);
                PutLe(bytes, u, 4);
            }
            return WriteBytes(argv[3], bytes.data(), bytes.size()) ? 0 : 1;
        }
        auto img = TextureImage(name);
        // Pixels go out exactly as they lie in memory, so the file format follows the layout of
        // Color32.
        return img && WriteBytes(argv[3], img->px.data(), img->px.size() * sizeof(Color32)) ? 0 : 1;
    }
    if (cmd == "shot" && argc >= 3) {
        // --battle anywhere after the output name hands over the whole command line, so gallery
        // options such as --frames are then refused as unknown.
        for (int i = 3; i < argc; i++)
            if (std::strcmp(argv[i], "--battle") == 0) return BattleShot(argv[2], argc, argv, 3);
        int frames = 30, w = 540, h = 1170;
        std::vector<Vec2> taps;
        for (int i = 3; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--frames" && i + 1 < argc) {
                // atoi gives 0 for text that is no number, which the range check after the loop
                // refuses.
                frames = std::atoi(argv[++i]);
            } else if (a == "--tap" && i + 1 < argc) {
                Vec2 t;
                if (std::sscanf(argv[++i], "%f,%f", &t.x, &t.y) != 2) {
                    Usage(std::cerr);
                    return 2;
                }
                taps.push_back(t);
            } else if (a == "--size" && i + 1 < argc) {
                // A malformed size is turned into 0x0, so the same range check reports it.
                if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2) w = h = 0;
            } else {
                Usage(std::cerr);
                return 2;
            }
        }
        if (frames < 1 || frames > 100000 || w < 16 || h < 16 || w > 8192 || h > 8192) {
            std::cerr << "frames must be 1..100000 and the size 16..8192 on each side\n";
            return 2;
        }
        return Shot(argv[2], frames, w, h, taps);
    }
    Usage(std::cerr);
    return 2;
}

}  // namespace
}  // namespace lumo

int main(int argc, char** argv) { return lumo::Run(argc, argv); }
