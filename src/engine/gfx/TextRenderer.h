#pragma once
#include <string>

#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/SdfFont.h"
#include "shared/Color.h"

namespace lumo {

// One line of distance-field text at its node: size is world units per em, the baseline sits at
// the node's origin. Rebuilds its mesh only when text, size, colour, alignment or font change.
class TextRenderer : public MeshRenderer {
public:
    std::string text;
    float size = 1;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    SdfFont* font = nullptr;   // null: SdfFont::Default()
    float softness = 1;        // edge width in screen pixels
    bool bold = false;         // drawn by lowering the distance threshold
    bool italic = false;
    float characterSpacing = 0;  // em units between characters

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // Rebuilds now if anything changed (Update calls it).
    void Refresh();

private:
    std::string builtText;
    float builtSize = -1;
    Color builtColor{};
    TextAlign builtAlign = TextAlign::Left;
    SdfFont* builtFont = nullptr;
    bool builtBold = false;
    bool builtItalic = false;
    float builtSpacing = 0;
    AssetRef<Mesh> ownMesh;
    AssetRef<Material> ownMaterial;
    std::vector<Vec3> verts;
    std::vector<Vec2> uvs;
    std::vector<Color32> colors;
    std::vector<uint32_t> tris;
};

}  // namespace lumo
