#pragma once
#include <vector>

#include "engine/core/Asset.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/core/Matrix4.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"
#include "shared/Vec2.h"

namespace lumo {

enum class CanvasRenderMode {
    // Over the view of a camera (worldCamera, else the main camera), sorted with its renderers.
    ScreenSpaceCamera,
    // Above every camera, drawn by a camera of its own on OverlayLayer.
    ScreenSpaceOverlay,
};

// The root of a UI tree: the node's RectTransform spans the canvas, whose size in canvas units is
// the screen (the camera's viewport, or the whole screen for an overlay) divided by the scale
// factor (wRatio^(1 - match) x hRatio^match against referenceResolution, ratios = screen /
// reference). Before the frame is drawn (LateUpdate) it lays out what changed and rebuilds its
// batches: graphics are sorted by overlap depth, so graphics sharing a texture and material that
// do not overlap something drawn between them land in one draw call. The batch meshes,
// materials and renderers are reused; a warm canvas allocates nothing per frame. The canvas
// node's placement belongs to the canvas (a camera-space canvas sits on its camera's view; the
// node is expected to have no transformed parent). A Canvas below another canvas's node is
// drawn by itself, not by the outer one.
class Canvas : public Component {
public:
    using ListedKind = Canvas;
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceCamera;
    Camera* worldCamera = nullptr;
    int sortingOrder = 0;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;

    // Layer of an overlay canvas's batches, seen only by overlay cameras.
    static constexpr int OverlayLayer = 31;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    RectTransform* Root() const;
    // Screen pixels of the area the canvas covers, and the resulting scale and size.
    Vec2 ScreenSize() const;
    float ScaleFactor() const;
    Vec2 Size() const;
    // The camera that draws this canvas (the overlay's own, or the world camera).
    Camera* DrawingCamera() const;
    // Places the canvas and lays out whatever changed; drawing and hit-testing call it.
    void UpdateLayout();
    // Screen pixels (origin bottom-left) to the root rect's space (origin at its centre).
    Vec2 ScreenToCanvas(Vec2 screen) const;
    // Canvas space to screen pixels.
    Vec2 CanvasToScreen(Vec2 canvas) const;

    // Lays out and rebuilds what changed now (LateUpdate calls it): graphics whose geometry,
    // placement and tint are as last time keep their vertices, and batches holding none that
    // changed keep their meshes; a graphic added, removed or changed in size rebuilds them all.
    void Rebuild();
    int BatchCount() const { return usedBatches; }
    // What the last Rebuild redid, for tests.
    struct Stats {
        int itemsWritten = 0;
        int batchesFilled = 0;
    };
    Stats LastRebuild() const { return lastRebuild; }
    int GraphicCount() const { return static_cast<int>(items.size()); }

    // The topmost graphic that catches the pointer at screen, over every live canvas (higher
    // sorting order first, overlays above camera canvases; within a canvas the last drawn).
    static Graphic* RaycastAll(Vec2 screen);
    // The topmost raycast target of this canvas at screen, or null.
    Graphic* Raycast(Vec2 screen);
    // Live canvases, in no particular order.
    static const std::vector<Canvas*>& All();
    // The canvas whose tree holds n (the nearest ancestor canvas), or null.
    static Canvas* Of(const Node* n);

private:
    // A graphic as this frame's walk finds it: what its vertices are made from.
    struct Source {
        Graphic* graphic = nullptr;
        const UiMesh* geometry = nullptr;
        uint64_t version = 0;
        float place[6] = {};  // the 2D part of the matrix into canvas space
        Color32 tint;
        TextureBase* texture = nullptr;
        int key = 0;  // texture id and material kind: graphics of one key share a batch
        UiMaterial material = UiMaterial::Image;
        bool operator==(const Source& o) const;
    };
    struct Item {
        Source source;
        uint32_t v0 = 0, vn = 0, i0 = 0, in = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int depth = 0;
        int order = 0;
        int batch = 0;
    };
    struct Batch {
        MeshRenderer* renderer = nullptr;
        AssetRef<Mesh> mesh;
        AssetRef<Material> materials[UiMaterialCount];
    };
    void Place();
    void Collect(Node* n, const Matrix4& m, float alpha);
    void AddSource(Graphic& g, const Matrix4& m, float alpha);
    void AddItem(const Source& src);
    void WriteItem(Item& it, const Source& src);
    bool UpdateItems();
    void ComputeDepths(size_t from);
    void SortItems();
    void FillBatch(int b, size_t s, size_t e);
    void FillAllBatches();
    void RebuildAll();
    Graphic* RaycastNode(Node* n, const Matrix4& m, Vec2 p, bool blocks);
    Batch& BatchSlot(int i);
    std::vector<Source> sources;
    std::vector<Item> items;
    std::vector<int> sorted;
    std::vector<size_t> batchEnd;  // where each used batch ends in sorted
    std::vector<char> batchDirty;
    std::vector<int> oldDepths;
    Stats lastRebuild;
    std::vector<Batch> batches;
    UiMesh scratch;
    UiMesh fill;
    Camera* overlayCamera = nullptr;
    int usedBatches = 0;
};

}  // namespace lumo
