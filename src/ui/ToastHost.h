#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Rect.h"
#include "shared/Event.h"
#include "ui/ToastHandle.h"
#include "ui/ToastOptions.h"

namespace lumo {

class ToastHost;

// One toast's widget, reused through the host's pool.
struct ToastView {
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    Image* background = nullptr;
    Label* label = nullptr;
    float targetY = 0;
};

// One toast request as the host keeps it (ToastHost.Entry).
struct ToastEntry {
    std::string text;
    ToastOptions options;
    int mergedValue = 0;
    float lastMergeTime = 0;
    float createdTime = 0;
    int phase = 0;  // 0 fading in, 1 holding, 2 fading out
    float phaseTime = 0;
    bool finished = false;
    ToastView* view = nullptr;
    ToastHost* host = nullptr;
};

// The single toast host: an object "[ToastHost]" that survives changes of the active world, with
// an overlay canvas of its own (sorting order 32000, 1170 x 2532 matching height) that neither
// blocks nor takes input. It limits the visible toasts, queues the rest by priority, merges
// requests that share a key, throttles repeated texts, stacks toasts per anchor and glides them
// into place, and reuses their widgets. Everything runs on unscaled time, so toasts keep fading
// and gliding while the game is paused.
class ToastHost : public Component {
public:
    static ToastHost* Instance();
    static bool HasInstance();

    ToastHandle Enqueue(const std::string& text, const ToastOptions& o);
    void HideAll();
    void ClearByKey(const std::string& mergeKey);
    void Close(ToastEntry& e);

    const std::vector<std::shared_ptr<ToastEntry>>& Visible() const { return visible; }
    const std::vector<std::shared_ptr<ToastEntry>>& Queued() const { return queued; }
    size_t PoolSize() const { return pool.size(); }
    RectTransform* SafeRoot() const { return safeRoot; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // One frame of the host's work with unscaled dt (Update calls it, or the owner that took the
    // stepping over).
    void Step(float dt);
    // An owner that runs its frame in a fixed order calls Step itself at its place.
    static void SetSteppedByOwner(bool byOwner);

private:
    void Merge(ToastEntry& e, const std::string& text, const ToastOptions& o, float now);
    void Activate(const std::shared_ptr<ToastEntry>& e);
    ToastView* NewView();
    void Layout(ToastEntry& e);
    void Restack(bool snap, const ToastEntry* newest);
    void Recycle(const std::shared_ptr<ToastEntry>& e);
    void OnWorldChanged();
    float HoldOf(const ToastEntry& e) const;
    std::vector<std::shared_ptr<ToastEntry>> visible;
    std::vector<std::shared_ptr<ToastEntry>> queued;
    std::vector<std::unique_ptr<ToastView>> views;
    std::vector<ToastView*> pool;
    std::unordered_map<std::string, float> lastShownByText;
    RectTransform* safeRoot = nullptr;
    lumo::Rect lastSafeArea{};
    Event<>::Token worldToken = 0;
};

}  // namespace lumo
