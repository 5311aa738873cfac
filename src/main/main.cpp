#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GalleryScene.h"
#include "engine/core/Application.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/PngWriter.h"

int main(int argc, char** argv) {
    lumo::AppConfig config;
    config.title = "LUMO VELDRIX";
    config.width = 540;
    config.height = 1170;
    config.targetFrameRate = 60;
    config.vsync = false;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        // --frames N: run N frames and exit; --shot OUT.png: save the last of them (smoke tests).
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) config.maxFrames = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[++i];
    }
    if (!shot.empty()) {
        if (config.maxFrames <= 0) config.maxFrames = 120;
        config.onFrameRendered = [&](int frame) {
            if (frame == config.maxFrames)
                lumo::WritePng(shot, lumo::Graphics::ScreenWidth(), lumo::Graphics::ScreenHeight(),
                               lumo::Graphics::ReadScreenPixels());
        };
    }
    return lumo::Application::Run(config, [] { lumo::Gallery::Build(); });
}
