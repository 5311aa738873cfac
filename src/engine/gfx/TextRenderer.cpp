#include "engine/gfx/TextRenderer.h"

#include "engine/core/Scene.h"

namespace lumo {
namespace {
// Lower than the outline's 0.5: the glyph grows by a few percent of an em on every side.
constexpr float BoldThreshold = 0.43f;
}  // namespace

void TextRenderer::Awake() {
    if (!GetMaterial()) {
        Material* m = Material::Create("Hidden/SdfText", "Text");
        ownMaterial = m;
        SetMaterial(m);
    }
    if (!GetMesh()) {
        Mesh* m = Mesh::Create("Text");
        m->MarkDynamic();
        ownMesh = m;
        SetMesh(m);
    }
    Refresh();
}

void TextRenderer::Update() { Refresh(); }

void TextRenderer::OnDestroy() {
    // Only what this label made itself; a material handed in may be shared.
    Asset::Destroy(ownMesh.Get());
    Asset::Destroy(ownMaterial.Get());
}

void TextRenderer::Refresh() {
    SdfFont* f = font ? font : SdfFont::Default();
    Mesh* m = GetMesh();
    Material* mat = GetMaterial();
    if (!f || !m || !mat) return;
    if (text == builtText && size == builtSize && color == builtColor && align == builtAlign && f == builtFont &&
        bold == builtBold && italic == builtItalic && characterSpacing == builtSpacing)
        return;
    builtBold = bold;
    builtItalic = italic;
    builtSpacing = characterSpacing;
    builtText = text;
    builtSize = size;
    builtColor = color;
    builtAlign = align;
    builtFont = f;
    verts.clear();
    uvs.clear();
    colors.clear();
    tris.clear();
    f->Append(text, {0, 0}, size, align, color.ToBytes(), verts, uvs, colors, tris, {characterSpacing, italic});
    m->Clear();
    m->SetVertices(verts);
    m->SetUVs(uvs);
    m->SetColors(colors);
    m->SetTriangles(tris);
    mat->SetMainTexture(f->Atlas());
    mat->SetFloat("_Softness", softness);
    mat->SetFloat("_Threshold", bold ? BoldThreshold : 0.5f);
}

}  // namespace lumo
