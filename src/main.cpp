#include <cstdlib>
#include <cstring>
#include <string>

#include "../tools/lumo-assets/GalleryScene.h"
#include "engine/Application.h"

int main(int argc, char** argv) {
    lumo::AppConfig config;
    config.title = "LUMO VELDRIX";
    config.width = 540;
    config.height = 1170;
    config.targetFrameRate = 60;
    config.vsync = false;
    for (int i = 1; i < argc; ++i) {
        // --frames N: run N frames and exit (smoke tests under a virtual display).
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) config.maxFrames = std::atoi(argv[++i]);
    }
    return lumo::Application::Run(config, [] { lumo::Gallery::Build(); });
}
