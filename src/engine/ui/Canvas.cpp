/*
 * Draws a tree of graphics as a small set of meshes and finds the graphic under a screen point.
 * Rebuild places the node, lays out the tree, walks it into sources in drawing order and compares
 * them by index with the items kept from last time. Changed items are rewritten in place, or
 * everything is built again. Items keep their vertices in scratch in tree order; a separate index
 * list, sorted, gives the draw order, and runs of one key in it are copied through fill into batch
 * meshes. Hit tests walk the same tree in the same order, after the same layout step, so the last
 * match is the one drawn last.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Graphics.h"
#include "engine/core/Node.h"
#include "engine/gfx/Shader.h"
#include "engine/ui/CanvasGroup.h"

namespace lumo {
namespace {

// Lower than the outline's 0.5: bold glyphs grow a little on every side.
constexpr float BoldThreshold = 0.43f;
// Added to sortingOrder as a float. At 1e6 a float still holds whole numbers exactly, so overlay
// canvases with neighbouring sorting orders keep distinct camera depths.
constexpr float OverlayDepth = 1e6f;

// Built on first use, so it needs no particular order of static initialisation. The pointers are
// not owned: OnEnable adds them and OnDisable takes them out.
std::vector<Canvas*>& Live() {
    static std::vector<Canvas*> v;
    return v;
}

// A graphic's colour times its group alpha as bytes, multiplied into each vertex colour.
struct Tint {
    uint32_t r, g, b, a;
    Tint(const Color& c, float alpha) {
        const Color32 k = Color{c.r, c.g, c.b, c.a * alpha}.ToBytes();
        r = k.r, g = k.g, b = k.b, a = k.a;
    }
    // Product of two bytes scaled back to a byte, rounded to nearest by the 127. A factor of 255
    // leaves x as it was, and 200 times 128 gives (25600 + 127) / 255 = 100.
    static uint8_t Mul(uint32_t x, uint32_t k) { return static_cast<uint8_t>((x * k + 127) / 255); }
    Color32 operator()(Color32 v) const { return {Mul(v.r, r), Mul(v.g, g), Mul(v.b, b), Mul(v.a, a)}; }
};

// The comparisons are strict, so boxes that only share an edge, such as 0..10 and 10..20, do not
// overlap and can stay at one depth.
bool Overlaps(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
    return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}

}  // namespace

const std::vector<Canvas*>& Canvas::All() { return Live(); }

// The search starts at n itself, so a canvas node belongs to its own canvas. A null n gives null.
Canvas* Canvas::Of(const Node* n) {
    for (; n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>()) return c;
    return nullptr;
}

void Canvas::Awake() {
    if (!RectOf(GetNode())) GetNode()->AddComponent<RectTransform>();
}

// The search before the push keeps a canvas from being listed twice, which would make RaycastAll
// test it twice.
void Canvas::OnEnable() {
    auto& v = Live();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Canvas::OnDisable() {
    auto& v = Live();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// The meshes and materials were created by BatchSlot and FillBatch for this canvas alone, so they
// are destroyed here. OnDisable may already have run; taking out an absent pointer does nothing.
void Canvas::OnDestroy() {
    OnDisable();
    for (Batch& b : batches) {
        Asset::Destroy(b.mesh.Get());
        for (auto& m : b.materials) Asset::Destroy(m.Get());
    }
    batches.clear();
}

RectTransform* Canvas::Root() const { return RectOf(GetNode()); }

// Can be null: the overlay camera does not exist until Place has run once, and there may be no
// main camera. Callers check for it.
Camera* Canvas::DrawingCamera() const {
    if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) return overlayCamera;
    if (worldCamera && worldCamera->IsLive()) return worldCamera;
    return Camera::Main();
}

// The lower bound of 1 keeps a zero-sized screen from reaching the divisions and logarithms that
// use this size. A camera canvas without a camera falls back to the whole screen.
Vec2 Canvas::ScreenSize() const {
    if (renderMode == CanvasRenderMode::ScreenSpaceCamera) {
        if (const Camera* c = DrawingCamera())
            return {static_cast<float>(std::max(1, c->PixelWidth())), static_cast<float>(std::max(1, c->PixelHeight()))};
    }
    return {static_cast<float>(std::max(1, Graphics::ScreenWidth())), static_cast<float>(std::max(1, Graphics::ScreenHeight()))};
}

// Blends the two ratios as logarithms, so doubling one and halving the other cancel out at a match
// of 0.5. With reference 1080 x 1920 and screen 2160 x 1920, lw is 1 and lh is 0: match 0 gives 2,
// match 1 gives 1 and match 0.5 gives about 1.41. A reference side of zero or less turns scaling
// off.
float Canvas::ScaleFactor() const {
    const Vec2 s = ScreenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    const float lw = std::log2(s.x / referenceResolution.x), lh = std::log2(s.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::Size() const {
    const Vec2 s = ScreenSize();
    const float k = ScaleFactor();
    return {s.x / k, s.y / k};
}

void Canvas::Place() {
    Node* n = GetNode();
    const float k = ScaleFactor();
    if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
        // Made once, at the first placement. It clears nothing, so what lower cameras drew stays
        // visible beneath the overlay.
        if (!overlayCamera) {
            overlayCamera = n->AddComponent<Camera>();
            overlayCamera->clearFlags = CameraClear::Nothing;
            overlayCamera->cullingMask = 1u << OverlayLayer;
        }
        n->SetLayer(OverlayLayer);
        overlayCamera->depth = OverlayDepth + static_cast<float>(sortingOrder);
        // The orthographic size is half the view's height, so a screen 1920 pixels high gets 960
        // and one world unit covers one pixel.
        overlayCamera->orthographicSize = ScreenSize().y / 2;
        // World units are screen pixels centred on the node, which stays where it is.
        n->localScale = {k, k, 1};
    } else if (const Camera* c = DrawingCamera()) {
        const Vec3 p = c->GetNode()->Position();
        // World height of the view divided by its pixels: size 5 on 1000 pixels gives 0.01 units a
        // pixel. With k = 2 the node's scale becomes 0.02, so a canvas unit covers two pixels
        // whatever the camera's zoom.
        const float worldPerPixel = 2 * c->orthographicSize / ScreenSize().y;
        n->localPosition = {p.x, p.y, 0};
        n->localRotation = 0;
        n->localScale = {k * worldPerPixel, k * worldPerPixel, 1};
    }
    // With both anchors at one point the size comes from SetSizeDelta alone, which is why
    // UpdateLayout can pass an empty parent rect.
    if (RectTransform* r = Root()) {
        r->SetPivot({0.5f, 0.5f});
        r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r->SetAnchoredPosition({});
        r->SetSizeDelta(Size());
    }
}

void Canvas::UpdateLayout() {
    Place();
    if (RectTransform* r = Root()) r->Layout({0, 0, 0, 0}, false);
}

// Uses the node's matrix as last placed, so UpdateLayout must run first if the screen or camera
// changed, as Raycast does. Without a camera the result is {0, 0}.
Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    const Camera* c = DrawingCamera();
    if (!c) return {};
    const Vec2 w = c->ScreenToWorld(screen);
    const Vec3 local = GetNode()->WorldMatrix().Inverse().MultiplyPoint({w.x, w.y, 0});
    return {local.x, local.y};
}

Vec2 Canvas::CanvasToScreen(Vec2 p) const {
    const Camera* c = DrawingCamera();
    if (!c) return {};
    const Vec3 w = GetNode()->WorldMatrix().MultiplyPoint({p.x, p.y, 0});
    return c->WorldToScreen({w.x, w.y});
}

// Placement is compared exactly, so the slightest move rewrites the item. The tint is compared as
// bytes, so a fade step too small to change a byte costs nothing.
bool Canvas::Source::operator==(const Source& o) const {
    return graphic == o.graphic && geometry == o.geometry && version == o.version &&
           std::equal(std::begin(place), std::end(place), std::begin(o.place)) && tint == o.tint &&
           texture == o.texture && key == o.key && material == o.material;
}

void Canvas::AddSource(Graphic& g, const Matrix4& m, float alpha) {
    RectTransform* rt = RectOf(g.GetNode());
    if (!rt) return;
    // A graphic too faint to see gives no source at all. Fading one out or in therefore changes
    // the number of sources and leads to a full rebuild.
    const float a = g.color.a * alpha;
    if (a <= 0.001f) return;
    // Must come before GeometryVersion is read below, since this call may rebuild the geometry and
    // give it a new version.
    const UiMesh& geo = g.Geometry(rt->GetRect());
    if (geo.tris.empty()) return;
    Source src;
    src.graphic = &g;
    src.geometry = &geo;
    src.version = g.GeometryVersion();
    // The images of the x and y axes and then the translation, in the order WriteItem multiplies
    // them.
    const float place[6] = {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
    std::copy(std::begin(place), std::end(place), std::begin(src.place));
    const Tint tint(g.color, alpha);
    src.tint = {static_cast<uint8_t>(tint.r), static_cast<uint8_t>(tint.g), static_cast<uint8_t>(tint.b),
                static_cast<uint8_t>(tint.a)};
    src.texture = g.MainTexture();
    src.material = g.MaterialKind();
    // The kind is below UiMaterialCount, so different pairs of texture and kind get different
    // keys: texture id 7 gives 21 for Image, 22 for Text and 23 for TextBold.
    src.key = (src.texture ? src.texture->InstanceId() : 0) * UiMaterialCount + static_cast<int>(src.material);
    sources.push_back(src);
}

// Writes the item's vertices into its place in scratch, which has room for them.
void Canvas::WriteItem(Item& it, const Source& src) {
    // The geometry must hold one colour and one uv for each vertex, as scratch sets aside vn of
    // each for the item.
    const UiMesh& geo = *src.geometry;
    it.source = src;
    // The box starts inside out, so the first vertex sets all four sides.
    it.x0 = it.y0 = INFINITY;
    it.x1 = it.y1 = -INFINITY;
    const float* m = src.place;
    const Color32 k = src.tint;
    for (size_t i = 0; i < geo.verts.size(); ++i) {
        const Vec3 v = geo.verts[i];
        const Vec2 p{m[0] * v.x + m[2] * v.y + m[4], m[1] * v.x + m[3] * v.y + m[5]};
        it.x0 = std::min(it.x0, p.x), it.y0 = std::min(it.y0, p.y);
        it.x1 = std::max(it.x1, p.x), it.y1 = std::max(it.y1, p.y);
        const Color32 c = geo.colors[i];
        scratch.verts[it.v0 + i] = {p.x, p.y, 0};
        scratch.colors[it.v0 + i] = {Tint::Mul(c.r, k.r), Tint::Mul(c.g, k.g), Tint::Mul(c.b, k.b), Tint::Mul(c.a, k.a)};
    }
    std::copy(geo.uvs.begin(), geo.uvs.end(), scratch.uvs.begin() + it.v0);
    // Indices stay relative to the item's own first vertex; FillBatch shifts them to their place
    // in the batch.
    std::copy(geo.tris.begin(), geo.tris.end(), scratch.tris.begin() + it.i0);
    ++lastRebuild.itemsWritten;
}

// Appends the item's ranges to scratch: after one quad of 4 vertices and 6 indices, the next item
// gets v0 = 4 and i0 = 6. The arrays grow before WriteItem, which writes by index and does not
// enlarge them.
void Canvas::AddItem(const Source& src) {
    Item it;
    it.v0 = static_cast<uint32_t>(scratch.verts.size());
    it.vn = static_cast<uint32_t>(src.geometry->verts.size());
    it.i0 = static_cast<uint32_t>(scratch.tris.size());
    it.in = static_cast<uint32_t>(src.geometry->tris.size());
    scratch.verts.resize(it.v0 + it.vn);
    scratch.colors.resize(it.v0 + it.vn);
    scratch.uvs.resize(it.v0 + it.vn);
    scratch.tris.resize(it.i0 + it.in);
    WriteItem(it, src);
    it.order = static_cast<int>(items.size());
    items.push_back(it);
}

// Depth first, a node's own graphics before its children and siblings in order, so sources come
// out back to front. m takes n's space to canvas space, and alpha already includes the groups down
// to n.
void Canvas::Collect(Node* n, const Matrix4& m, float alpha) {
    // Only active nodes are reached, so an enabled graphic not being destroyed is live.
    for (const auto& c : n->Components())
        if (c->Is<Graphic>() && c->Enabled() && !c->IsDestroyed()) AddSource(static_cast<Graphic&>(*c), m, alpha);
    for (int i = 0; i < n->ChildCount(); ++i) {
        Node* ch = n->Child(i);
        if (!ch->ActiveSelf() || ch->IsDestroyed() || ch->GetComponent<Canvas>()) continue;
        float a = alpha;
        if (const auto* g = ch->GetComponent<CanvasGroup>(); g && g->Enabled()) a *= g->alpha;
        // Drops the whole subtree, as alphas below are multiplied into this one.
        if (a <= 0.001f) continue;
        Collect(ch, m * ch->LocalMatrix(), a);
    }
}

// Adds slots until index i exists. The returned reference holds only until a later call adds
// another slot, because the vector may then move.
Canvas::Batch& Canvas::BatchSlot(int i) {
    while (static_cast<int>(batches.size()) <= i) {
        Batch b;
        b.renderer = GetNode()->AddComponent<MeshRenderer>();
        b.renderer->screenPixels = true;
        Mesh* mesh = Mesh::Create("UiBatch");
        mesh->MarkDynamic();
        b.mesh = mesh;
        b.renderer->SetMesh(mesh);
        batches.push_back(b);
    }
    return batches[static_cast<size_t>(i)];
}

// A graphic must draw after everything it overlaps that was drawn before it: one depth more
// than a different batch below it, the same depth as its own kind below it. A depth depends only
// on the items before it, so those before `from` keep theirs.
void Canvas::ComputeDepths(size_t from) {
    for (size_t i = from; i < items.size(); ++i) {
        Item& a = items[i];
        int depth = 0;
        for (size_t j = 0; j < i; ++j) {
            const Item& b = items[j];
            if (!Overlaps(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0, b.x1, b.y1)) continue;
            // Say image A has depth 0 and a label over it gets 1. An image with A's key over that
            // label gets 2, while one that touches nothing gets 0 and can join A's batch.
            depth = std::max(depth, b.depth + (b.source.key == a.source.key ? 0 : 1));
        }
        a.depth = depth;
    }
}

// Order differs for every item, so no two compare equal and the result is the same each time
// although std::sort is not stable.
void Canvas::SortItems() {
    sorted.clear();
    for (size_t i = 0; i < items.size(); ++i) sorted.push_back(static_cast<int>(i));
    std::sort(sorted.begin(), sorted.end(), [this](int x, int y) {
        const Item& a = items[static_cast<size_t>(x)];
        const Item& b = items[static_cast<size_t>(y)];
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.source.key != b.source.key) return a.source.key < b.source.key;
        return a.order < b.order;
    });
}

// Batch `index` from sorted[s, e), items of one key.
void Canvas::FillBatch(int index, size_t s, size_t e) {
    ++lastRebuild.batchesFilled;
    const Item& first = items[static_cast<size_t>(sorted[s])];
    fill.Clear();
    for (size_t k = s; k < e; ++k) {
        const Item& it = items[static_cast<size_t>(sorted[k])];
        const auto base = static_cast<uint32_t>(fill.verts.size());
        fill.verts.insert(fill.verts.end(), scratch.verts.begin() + it.v0, scratch.verts.begin() + it.v0 + it.vn);
        fill.uvs.insert(fill.uvs.end(), scratch.uvs.begin() + it.v0, scratch.uvs.begin() + it.v0 + it.vn);
        fill.colors.insert(fill.colors.end(), scratch.colors.begin() + it.v0, scratch.colors.begin() + it.v0 + it.vn);
        // With base 4, an item's indices 0, 1, 2 become 4, 5, 6.
        for (uint32_t t = 0; t < it.in; ++t) fill.tris.push_back(base + scratch.tris[it.i0 + t]);
    }
    Batch& b = BatchSlot(index);
    Mesh* mesh = b.mesh.Get();
    // An unchanged batch keeps its mesh version, so an idle screen is not drawn again.
    auto same = [](const auto& x, const auto& m) { return std::equal(x.begin(), x.end(), m.begin(), m.end()); };
    if (!same(fill.verts, mesh->Vertices()) || !same(fill.uvs, mesh->UVs()) || !same(fill.colors, mesh->Colors()) ||
        !same(fill.tris, mesh->Triangles())) {
        mesh->Clear();
        mesh->SetVertices(fill.verts);
        mesh->SetUVs(fill.uvs);
        mesh->SetColors(fill.colors);
        mesh->SetTriangles(fill.tris);
    }
    const auto kind = static_cast<size_t>(first.source.material);
    // A slot keeps one material per kind, so a batch index that switches between images and text
    // reuses both. Slots do not share materials because each sets its own texture.
    Material* mat = b.materials[kind].Get();
    if (!mat) {
        mat = first.source.material == UiMaterial::Image ? Material::Create("Sprites/Default", "UiImage")
                                                  : Material::Create("Hidden/SdfText", "UiText");
        if (first.source.material != UiMaterial::Image) {
            mat->SetFloat("_Softness", 1);
            mat->SetFloat("_Threshold", first.source.material == UiMaterial::TextBold ? BoldThreshold : 0.5f);
        }
        b.materials[kind] = mat;
    }
    mat->SetMainTexture(first.source.texture);
    b.renderer->SetMaterial(mat);
}

// Cuts sorted into runs of equal key, even where a run crosses depths. Keys 3, 3, 7, 3 make three
// batches with batchEnd {2, 3, 4}; UpdateItems later relies on batchEnd and on the batch number
// stored in the items.
void Canvas::FillAllBatches() {
    int used = 0;
    batchEnd.clear();
    for (size_t s = 0; s < sorted.size();) {
        const int key = items[static_cast<size_t>(sorted[s])].source.key;
        size_t e = s;
        for (; e < sorted.size() && items[static_cast<size_t>(sorted[e])].source.key == key; ++e)
            items[static_cast<size_t>(sorted[e])].batch = used;
        batchEnd.push_back(e);
        FillBatch(used++, s, e);
        s = e;
    }
    // Slots beyond those in use keep their renderer and mesh for later but must show nothing.
    // Meshes already empty are left alone.
    for (int i = used; i < static_cast<int>(batches.size()); ++i)
        if (!batches[static_cast<size_t>(i)].mesh->Triangles().empty()) batches[static_cast<size_t>(i)].mesh->Clear();
    usedBatches = used;
}

// The order matters: depths need the boxes written by AddItem, sorting needs the depths, and the
// batches are runs of the sorted list.
void Canvas::RebuildAll() {
    items.clear();
    scratch.Clear();
    for (const Source& src : sources) AddItem(src);
    ComputeDepths(0);
    SortItems();
    FillAllBatches();
}

// Brings the items up to this frame's sources in place; false when the set of graphics or the
// size of one changed, which only a full rebuild handles.
bool Canvas::UpdateItems() {
    if (sources.size() != items.size()) return false;
    size_t firstChanged = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].source == sources[i]) continue;
        const UiMesh& geo = *sources[i].geometry;
        // Ranges in scratch are packed end to end, so an item cannot grow or shrink in place. This
        // loop only reads, so returning false leaves the old items whole.
        if (geo.verts.size() != items[i].vn || geo.tris.size() != items[i].in) return false;
        firstChanged = std::min(firstChanged, i);
    }
    if (firstChanged == items.size()) return true;
    batchDirty.assign(static_cast<size_t>(usedBatches), 0);
    bool regroup = false;
    oldDepths.clear();
    for (size_t i = firstChanged; i < items.size(); ++i) {
        Item& it = items[i];
        // Depths are kept for unchanged items too, since an earlier item that moved can raise or
        // lower the depth of a later one.
        oldDepths.push_back(it.depth);
        if (it.source == sources[i]) continue;
        const int key = it.source.key;
        WriteItem(it, sources[i]);
        // A new texture or material kind moves the item to another run even if its depth stays the
        // same.
        regroup = regroup || it.source.key != key;
        batchDirty[static_cast<size_t>(it.batch)] = 1;
    }
    ComputeDepths(firstChanged);
    for (size_t i = firstChanged; i < items.size() && !regroup; ++i) regroup = items[i].depth != oldDepths[i - firstChanged];
    if (regroup) {
        // The draw order moved: sort again and refill every batch.
        SortItems();
        FillAllBatches();
        return true;
    }
    for (int b = 0; b < usedBatches; ++b) {
        if (!batchDirty[static_cast<size_t>(b)]) continue;
        // A batch starts where the one before it ends: with batchEnd {2, 3, 4}, batch 1 covers
        // sorted[2, 3).
        FillBatch(b, b == 0 ? 0 : batchEnd[static_cast<size_t>(b) - 1], batchEnd[static_cast<size_t>(b)]);
    }
    return true;
}

void Canvas::Rebuild() {
    UpdateLayout();
    lastRebuild = {};
    sources.clear();
    Node* n = GetNode();
    float alpha = 1;
    // Collect applies only the groups of child nodes, so the canvas node's own group is applied
    // here.
    if (const auto* g = n->GetComponent<CanvasGroup>(); g && g->Enabled()) alpha = g->alpha;
    // The walk starts from the identity, leaving vertices in canvas space. The renderers sit on
    // the canvas node, whose transform brings them into the world.
    Collect(n, Matrix4{}, alpha);
    if (!UpdateItems()) RebuildAll();
    // Set on every rebuild, even when no batch was refilled, so a changed sortingOrder takes
    // effect without touching the meshes.
    for (int i = 0; i < usedBatches; ++i) batches[static_cast<size_t>(i)].renderer->sortingOrder = sortingOrder;
}

void Canvas::LateUpdate() { Rebuild(); }

// Visits nodes in Collect's order and lets a later hit replace an earlier one. Opacity is not
// tested, so a fully faded raycast target still catches the pointer. Once blocks is false it stays
// false for the whole subtree, whatever the groups further down say.
Graphic* Canvas::RaycastNode(Node* n, const Matrix4& m, Vec2 p, bool blocks) {
    Graphic* hit = nullptr;
    if (blocks) {
        for (const auto& c : n->Components()) {
            if (!c->Is<Graphic>()) continue;
            auto* g = static_cast<Graphic*>(c.get());
            if (!g->raycastTarget || !g->IsLive()) continue;
            RectTransform* rt = RectOf(n);
            if (!rt) continue;
            const float det = m.m[0] * m.m[5] - m.m[1] * m.m[4];
            // A node scaled to zero on an axis has no inverse and no area to hit.
            if (std::fabs(det) < 1e-9f) continue;
            const Vec3 local = m.Inverse().MultiplyPoint({p.x, p.y, 0});
            const lumo::Rect r = rt->GetRect();
            if (local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height) hit = g;
        }
    }
    for (int i = 0; i < n->ChildCount(); ++i) {
        Node* ch = n->Child(i);
        if (!ch->ActiveSelf() || ch->IsDestroyed() || ch->GetComponent<Canvas>()) continue;
        bool b = blocks;
        if (const auto* g = ch->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->blocksRaycasts) b = false;
        if (Graphic* h = RaycastNode(ch, m * ch->LocalMatrix(), p, b)) hit = h;
    }
    return hit;
}

Graphic* Canvas::Raycast(Vec2 screen) {
    if (!IsLive()) return nullptr;
    // Hit tests can come before this frame's LateUpdate, so placement and rects are brought up to
    // date first.
    UpdateLayout();
    bool blocks = true;
    if (const auto* g = GetNode()->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->blocksRaycasts) blocks = false;
    return RaycastNode(GetNode(), Matrix4{}, ScreenToCanvas(screen), blocks);
}

// Only a canvas that was hit becomes best, so an empty spot on an upper canvas lets the pointer
// through to a lower one. Canvases not above the current best are skipped untested; between
// equals, the one found first in the list wins.
Graphic* Canvas::RaycastAll(Vec2 screen) {
    Canvas* best = nullptr;
    Graphic* bestHit = nullptr;
    auto above = [](const Canvas* a, const Canvas* b) {
        const bool ao = a->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
        const bool bo = b->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
        if (ao != bo) return ao;
        return a->sortingOrder > b->sortingOrder;
    };
    for (Canvas* c : Live()) {
        if (best && !above(c, best)) continue;
        if (Graphic* h = c->Raycast(screen)) {
            best = c;
            bestHit = h;
        }
    }
    return bestHit;
}

}  // namespace lumo
