/*
 * Turns toast requests into labels that fade, stack and glide. Enqueue merges a request into an
 * entry with the same key, refuses it, queues it, or passes it to Activate, which borrows a view,
 * has Layout size it and Restack set its target height. Step then moves entries through their
 * phases, recycles the ended ones, fills free places from the queue and eases positions towards
 * the targets. The two lists own the entries through shared pointers, while handles hold weak
 * ones.
 */
#include "ui/ToastHost.h"

#include "ui/Toast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SafeArea.h"
#include "ui/ToastConfig.h"
#include "ui/Ui.h"

namespace lumo {
namespace {

ToastHost* instance = nullptr;
bool steppedByOwner = false;
constexpr float GlideRate = 18;
constexpr float FontHeightPerLine = 1.25f;
constexpr float SafeHeightShare = 0.9f;

void Erase(std::vector<std::shared_ptr<ToastEntry>>& v, const ToastEntry* e) {
    v.erase(std::remove_if(v.begin(), v.end(), [e](const auto& p) { return p.get() == e; }), v.end());
}

}  // namespace

bool ToastHandle::IsActive() const {
    const auto e = entry.lock();
    return e && !e->finished;
}

void ToastHandle::Close() {
    // The local owner keeps the entry alive through the call, because closing a queued toast
    // erases the queue's reference to it.
    const auto e = entry.lock();
    if (e && !e->finished && e->host) e->host->Close(*e);
}

ToastHost* ToastHost::Instance() {
    if (!instance) {
        Node* n = Node::Create("[ToastHost]");
        n->SetLayer(Ui::Layer);
        Scene::MarkPersistent(n);
        instance = n->AddComponent<ToastHost>();
    }
    return instance;
}

bool ToastHost::HasInstance() { return instance != nullptr; }

void ToastHost::Awake() {
    Node* n = GetNode();
    auto* canvas = n->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = ToastConfig::SortingOrder;
    canvas->referenceResolution = {1170, 2532};
    canvas->matchWidthOrHeight = 1;
    auto* group = n->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
    safeRoot = Ui::Rect("SafeArea", n);
    Ui::FitSafeArea(safeRoot);
    lastSafeArea = SafeArea::Get();
    worldToken = Scene::WorldChanged().Add([this] { OnWorldChanged(); });
}

void ToastHost::OnDestroy() {
    Scene::WorldChanged().Remove(worldToken);
    if (instance == this) instance = nullptr;
    for (const auto& e : visible) e->finished = true, e->host = nullptr;
    for (const auto& e : queued) e->finished = true, e->host = nullptr;
    visible.clear();
    queued.clear();
}

float ToastHost::HoldOf(const ToastEntry& e) const { return e.options.holdSeconds.value_or(ToastConfig::HoldSeconds); }

// The order is: merge by key, build the text, throttle, then find a place. An empty or throttled
// text returns a handle without an entry; a dropped request returns a handle whose entry is
// finished.
ToastHandle ToastHost::Enqueue(const std::string& textIn, const ToastOptions& o) {
    const float now = Time::UnscaledTime();
    if (!o.mergeKey.empty()) {
        std::shared_ptr<ToastEntry> found;
        bool isVisible = false;
        // Visible entries are searched first and match at any age. A queued match must also fall
        // within the merge window, counted from its last merge; otherwise the request goes on as a
        // new entry with the same key.
        for (const auto& e : visible) {
            if (!e->finished && e->options.mergeKey == o.mergeKey) {
                found = e;
                isVisible = true;
                break;
            }
        }
        if (!found) {
            for (const auto& e : queued) {
                if (e->options.mergeKey == o.mergeKey) {
                    found = e;
                    break;
                }
            }
        }
        if (found && (isVisible || now - found->lastMergeTime <= ToastConfig::MergeWindowSeconds)) {
            Merge(*found, textIn, o, now);
            return ToastHandle(found);
        }
    }
    const std::string text = o.mergeText ? o.mergeText(o.mergeValue) : textIn;
    if (text.empty()) return {};
    if (o.mergeKey.empty()) {
        // A refused repeat does not renew the stored time, so an unkeyed text sent without pause
        // gets through again once ThrottleSeconds have passed since the last accepted one.
        const auto it = lastShownByText.find(text);
        if (it != lastShownByText.end() && now - it->second < ToastConfig::ThrottleSeconds) return {};
        lastShownByText[text] = now;
    }
    auto e = std::make_shared<ToastEntry>();
    e->text = text;
    e->options = o;
    e->mergedValue = o.mergeValue;
    e->createdTime = e->lastMergeTime = now;
    e->host = this;
    ToastHandle handle(e);
    const bool full = static_cast<int>(visible.size()) >= ToastConfig::MaxVisible;
    if (!o.immediate && full) {
        switch (o.queuePolicy) {
            case ToastQueuePolicy::Queue: {
                if (static_cast<int>(queued.size()) >= ToastConfig::MaxQueued) {
                    e->finished = true;
                    return handle;
                }
                // Inserting before the first lower priority keeps equal priorities in order of
                // arrival: with 5, 3, 3, 1 waiting, a new 3 goes between the second 3 and the 1.
                auto at = std::find_if(queued.begin(), queued.end(),
                                       [&](const auto& q) { return q->options.priority < o.priority; });
                queued.insert(at, e);
                return handle;
            }
            case ToastQueuePolicy::ReplaceOldest:
                // Activate appends, so the front is the toast activated longest ago. Taking it
                // needs MaxVisible to be at least 1, or the list could be empty here.
                Recycle(visible.front());
                Activate(e);
                return handle;
            case ToastQueuePolicy::DropIfFull:
                e->finished = true;
                return handle;
        }
    }
    if (full) Recycle(visible.front());
    Activate(e);
    return handle;
}

// The entry keeps the options it was created with, its text builder included; the new request adds
// its value or, when there is no builder, a non-empty text.
void ToastHost::Merge(ToastEntry& e, const std::string& text, const ToastOptions& o, float now) {
    if (e.options.mergeText) {
        // Adding in 64 bits avoids int overflow: 2147483600 plus 100 gives 2147483700, which is
        // clamped to 2147483647.
        const int64_t sum = static_cast<int64_t>(e.mergedValue) + o.mergeValue;
        e.mergedValue = static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
        e.text = e.options.mergeText(e.mergedValue);
    } else if (!text.empty()) {
        e.text = text;
    }
    e.lastMergeTime = now;
    if (!e.view) return;
    e.view->label->text = e.text;
    Layout(e);
    if (e.phase != 0) {
        e.phase = 1;
        e.phaseTime = 0;
    }
    Restack(false, nullptr);
}

ToastView* ToastHost::NewView() {
    auto v = std::make_unique<ToastView>();
    Image* bg = Ui::Img(safeRoot, "Toast", Ui::Fill(), ToastConfig::Background, true);
    v->background = bg;
    v->rect = RectOf(bg->GetNode());
    v->group = bg->GetNode()->AddComponent<CanvasGroup>();
    v->group->blocksRaycasts = false;
    v->group->interactable = false;
    Label* l = Ui::Text(bg, "", Ui::SizeBody, {1, 1, 1, 1}, TextAnchor::MiddleCenter);
    Ui::Stretch(l, 0);
    l->italic = false;
    l->characterSpacing = 2;
    l->lineSpacing = ToastConfig::LineSpacing;
    l->overflow = TextOverflow::Ellipsis;
    l->margins = {ToastConfig::Padding.x, ToastConfig::Padding.y, ToastConfig::Padding.x, ToastConfig::Padding.y};
    v->label = l;
    // Views are held by pointer, so the addresses in entries and the pool stay valid when this
    // vector grows.
    views.push_back(std::move(v));
    return views.back().get();
}

// Callers make sure there is a free place. A pooled view still carries the last toast's look, so
// alpha, font size, colours and text are set again here.
void ToastHost::Activate(const std::shared_ptr<ToastEntry>& e) {
    ToastView* v = nullptr;
    if (!pool.empty()) {
        v = pool.back();
        pool.pop_back();
    } else {
        v = NewView();
    }
    e->view = v;
    Node* n = v->rect->GetNode();
    n->SetActive(true);
    n->SetAsLastSibling();
    e->phase = e->options.immediate ? 1 : 0;
    e->phaseTime = 0;
    v->group->alpha = e->options.immediate ? 1.0f : 0.0f;
    v->label->fontSize = e->options.fontSize.value_or(Ui::SizeBody);
    v->label->color = e->options.textColor.value_or(ToastConfig::TextColor);
    v->background->color = e->options.backgroundColor.value_or(ToastConfig::Background);
    v->label->text = e->text;
    // Layout must come before Restack, which adds up the heights set there. The new toast snaps to
    // its place while the others glide.
    Layout(*e);
    visible.push_back(e);
    Restack(true, e.get());
}

// Measures the text on one line first and wraps it if that is too wide, so the plate hugs short
// texts. The label's margins equal the padding, which is therefore taken off the measured size and
// added back for the plate.
void ToastHost::Layout(ToastEntry& e) {
    ToastView* v = e.view;
    if (!v) return;
    if (auto* c = GetNode()->GetComponent<Canvas>()) c->UpdateLayout();
    const lumo::Rect safe = safeRoot->GetRect();
    const ToastOptions& o = e.options;
    const Vec2 pad = ToastConfig::Padding;
    const float fontSize = o.fontSize.value_or(Ui::SizeBody);
    Label* l = v->label;
    l->fontSize = fontSize;
    l->wordWrap = false;
    const float maxW = safe.width * std::min(o.maxWidthRatio.value_or(ToastConfig::MaxWidthRatio), ToastConfig::MaxWidthRatio) - 2 * pad.x;
    const Vec2 one = l->PreferredSize() - Vec2{2 * pad.x, 2 * pad.y};
    float w = one.x, h = one.y;
    if (w > maxW) {
        l->wordWrap = true;
        h = l->PreferredSize(maxW + 2 * pad.x).y - 2 * pad.y;
        w = maxW;
    }
    const int n = o.maxLines.value_or(ToastConfig::MaxLines);
    l->maxVisibleLines = n;
    // Two lines at the default size of 54 allow 54 x 1.25 x 2 = 135 units of text; the plate with
    // its padding also stays within 0.9 of the safe height.
    const float limit = std::min(fontSize * FontHeightPerLine * static_cast<float>(n), safe.height * SafeHeightShare - 2 * pad.y);
    Vec2 ap{0.5f, 0.5f};
    if (o.anchor == ToastAnchor::Top) ap = {0.5f, 1};
    if (o.anchor == ToastAnchor::Bottom) ap = {0.5f, 0};
    v->rect->SetAnchors(ap, ap);
    v->rect->SetPivot(ap);
    v->rect->SetSizeDelta({w + 2 * pad.x, std::min(h, limit) + 2 * pad.y});
}

// Walks from newest to oldest at each anchor, so the newest sits at the offset and older ones move
// away from it: down from the top, up otherwise. With top toasts 100 high, a spacing of 10 and an
// offset of -50, the targets are -50, -160 and -270.
void ToastHost::Restack(bool snap, const ToastEntry* newest) {
    for (ToastAnchor a : {ToastAnchor::Top, ToastAnchor::Center, ToastAnchor::Bottom}) {
        const Vec2 offset = ToastConfig::DefaultOffset(a);
        float s = 0;
        for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
            ToastEntry& e = **it;
            if (e.options.anchor != a || !e.view) continue;
            const Vec2 off = e.options.offset.value_or(offset);
            const float target = a == ToastAnchor::Top ? off.y - s : off.y + s;
            e.view->targetY = target;
            if (snap && &e == newest) e.view->rect->SetAnchoredPosition({off.x, target});
            s += e.view->rect->SizeDelta().y + ToastConfig::Spacing;
        }
    }
}

void ToastHost::Recycle(const std::shared_ptr<ToastEntry>& keep) {
    const std::shared_ptr<ToastEntry> e = keep;  // the caller's reference may live in `visible`
    e->finished = true;
    Erase(visible, e.get());
    if (ToastView* v = e->view) {
        v->rect->GetNode()->SetActive(false);
        pool.push_back(v);
    }
    e->view = nullptr;
}

// No view means the entry is still queued, so it can go at once. A visible one is switched to the
// fade-out, which Step carries through; one already fading keeps its progress.
void ToastHost::Close(ToastEntry& e) {
    if (e.finished) return;
    if (!e.view) {
        e.finished = true;
        Erase(queued, &e);
        return;
    }
    if (e.phase != 2) {
        e.phase = 2;
        e.phaseTime = 0;
    }
}

void ToastHost::HideAll() {
    for (const auto& e : queued) e->finished = true;
    queued.clear();
    while (!visible.empty()) Recycle(visible.front());
}

void ToastHost::ClearByKey(const std::string& key) {
    // An empty key means no key; without this test it would match the unkeyed toasts.
    if (key.empty()) return;
    for (const auto& e : queued)
        if (e->options.mergeKey == key) e->finished = true;
    queued.erase(std::remove_if(queued.begin(), queued.end(), [&](const auto& e) { return e->options.mergeKey == key; }),
                 queued.end());
    // Recycle erases at i, so walking down keeps the indexes still to come valid.
    for (size_t i = visible.size(); i-- > 0;)
        if (visible[i]->options.mergeKey == key) Recycle(visible[i]);
}

void ToastHost::OnWorldChanged() {
    for (const auto& e : queued)
        if (!e->options.persistAcrossScenes) e->finished = true;
    queued.erase(std::remove_if(queued.begin(), queued.end(), [](const auto& e) { return !e->options.persistAcrossScenes; }),
                 queued.end());
    for (size_t i = visible.size(); i-- > 0;)
        if (!visible[i]->options.persistAcrossScenes) Recycle(visible[i]);
}

void ToastHost::Update() {
    if (!steppedByOwner) Step(Time::UnscaledDeltaTime());
}

void ToastHost::SetSteppedByOwner(bool byOwner) { steppedByOwner = byOwner; }

void ToastHost::Step(float dt) {
    const lumo::Rect safe = SafeArea::Get();
    if (!(safe == lastSafeArea)) {
        lastSafeArea = safe;
        Ui::FitSafeArea(safeRoot);
        for (const auto& e : visible) Layout(*e);
    }
    bool changed = false;
    for (size_t i = visible.size(); i-- > 0;) {
        const std::shared_ptr<ToastEntry> e = visible[i];
        e->phaseTime += dt;
        if (e->phase == 0) {
            e->view->group->alpha = std::clamp(e->phaseTime / ToastConfig::FadeInSeconds, 0.0f, 1.0f);
            if (e->phaseTime >= ToastConfig::FadeInSeconds) {
                e->phase = 1;
                // Time left over moves into the next phase: with a fade of 0.2 s, a phase time of
                // 0.25 s starts the hold at 0.05 s.
                e->phaseTime -= ToastConfig::FadeInSeconds;
            }
        } else if (e->phase == 1) {
            if (e->phaseTime >= HoldOf(*e)) {
                e->phase = 2;
                e->phaseTime -= HoldOf(*e);
            }
        }
        // A separate if rather than an else, so a hold that ends in this step starts its fade in
        // the same step.
        if (e->phase == 2) {
            e->view->group->alpha = 1 - std::clamp(e->phaseTime / ToastConfig::FadeOutSeconds, 0.0f, 1.0f);
            if (e->phaseTime >= ToastConfig::FadeOutSeconds) {
                Recycle(e);
                changed = true;
            }
        }
    }
    while (!queued.empty() && static_cast<int>(visible.size()) < ToastConfig::MaxVisible) {
        const std::shared_ptr<ToastEntry> e = queued.front();
        queued.erase(queued.begin());
        Activate(e);
        changed = true;
    }
    if (changed) Restack(false, nullptr);
    // The share of the remaining distance covered in this step. At 60 frames a second it is 1 -
    // exp(-0.3), about 0.26; two half steps leave the same distance as one whole step, so the
    // glide does not depend on the frame rate. Only y is eased; x is set directly.
    const float k = std::clamp(1 - std::exp(-GlideRate * dt), 0.0f, 1.0f);
    for (const auto& e : visible) {
        RectTransform* rt = e->view->rect;
        const Vec2 off = e->options.offset.value_or(ToastConfig::DefaultOffset(e->options.anchor));
        const float y = rt->AnchoredPosition().y;
        rt->SetAnchoredPosition({off.x, y + (e->view->targetY - y) * k});
    }
}

namespace Toast {

ToastHandle Show(const std::string& text, const ToastOptions& options) {
    return ToastHost::Instance()->Enqueue(text, options);
}

void HideAll() {
    // Without a host there is nothing to hide, and asking for the instance would create one.
    if (ToastHost::HasInstance()) ToastHost::Instance()->HideAll();
}

void ClearByKey(const std::string& key) {
    if (ToastHost::HasInstance() && !key.empty()) ToastHost::Instance()->ClearByKey(key);
}

}  // namespace Toast
}  // namespace lumo
