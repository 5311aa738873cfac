// Renders the display font's distance-field atlas once, at build time, into the file the game
// reads instead of rendering at start (the browser build has no FreeType at all).
#include <cstdio>
#include <string>

#include "engine/gfx/SdfFont.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) == "--help") {
        std::fputs("usage: lumo-font-atlas FONT.ttf OUT.sdf\n"
                   "  writes the font's distance-field atlas; the game uses OUT.sdf when it lies beside the\n"
                   "  font under the same name\n",
                   argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    lumo::SdfFont* font = lumo::SdfFont::Load(argv[1]);
    if (!font) return 1;  // Load said why
    if (!font->WriteAtlas(argv[2])) {
        std::fprintf(stderr, "lumo-font-atlas: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
