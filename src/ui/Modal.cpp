/*
 * Builds dialogs under the current layer and tracks the open ones in a stack shared by the whole
 * program. Open assembles the objects and pushes the dialog last; Close takes it off, stops its
 * tweens, runs its callbacks and then destroys the node. Destruction from outside reaches
 * OnDestroy, and the closed flag keeps the two paths from cleaning up twice. The stack holds plain
 * pointers, so both paths remove the dialog before its objects are gone.
 */
#include "ui/Modal.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"
#include "shared/Log.h"
#include "ui/SafeAreaFit.h"
#include "ui/Ui.h"

namespace lumo {
namespace {

struct State {
    std::vector<Modal*> stack;
    Node* layer = nullptr;
};

State& S() {
    static State s;
    return s;
}

void Remove(Modal* m) {
    auto& v = S().stack;
    v.erase(std::remove(v.begin(), v.end(), m), v.end());
}

// Watches the layer, so a destroyed layer is never opened into.
class LayerWatch : public Component {
public:
    void OnDestroy() override {
        // A layer replaced through SetLayer may die later; the comparison keeps it from clearing
        // its successor.
        if (S().layer == GetNode()) S().layer = nullptr;
    }
};

}  // namespace

void Modal::SetLayer(RectTransform* layer) {
    Node* n = layer ? layer->GetNode() : nullptr;
    if (n && !n->GetComponent<LayerWatch>()) n->AddComponent<LayerWatch>();
    S().layer = n;
}

RectTransform* Modal::Layer() { return S().layer ? RectOf(S().layer) : nullptr; }

const std::vector<Modal*>& Modal::Stack() { return S().stack; }

Modal* Modal::Top() { return S().stack.empty() ? nullptr : S().stack.back(); }

Modal* Modal::Open(const std::string& title, Color accent, Vec2 size, bool dismissable) {
    RectTransform* layer = Layer();
    if (!layer) {
        Log::Error("[UI] Modal.Open(\"" + title + "\") before the modal layer exists; not opened");
        return nullptr;
    }
    // The panel stays clear of notches and the home indicator; the dim covers the whole screen.
    RectTransform* root = SafeAreaFit::Attach(Ui::Rect("Modal " + title, layer), SafeAreaFit::Mode::Fit);
    auto* m = root->GetNode()->AddComponent<Modal>();
    m->Dismissable = dismissable;

    Image* dim = Ui::Img(root, "Dim", Ui::White(), {0, 0, 0.03f, 0.78f}, false);
    SafeAreaFit::Attach(RectOf(dim->GetNode()), SafeAreaFit::Mode::Bleed);
    dim->raycastTarget = true;

    RectTransform* body = Ui::Plate(root, "Body", accent, 0.96f);
    Ui::Place(body, {0.5f, 0.5f}, {0, 0}, size);
    m->Body = body;

    const Color titleColor = Ui::Towards(accent, {1, 1, 1, 1}, 0.35f, true);
    Label* t = Ui::Text(body, title, 72, titleColor, TextAnchor::MiddleCenter);
    RectTransform* trt = RectOf(t->GetNode());
    trt->SetAnchors({0.5f, 1}, {0.5f, 1});
    trt->SetAnchoredPosition({0, -80});
    // On a plate 1000 wide the title gets 840, and auto-sizing shrinks long text from 72 towards
    // 30.
    trt->SetSizeDelta({size.x - 160, 90});
    t->autoSize = true;
    t->fontSizeMin = 30;
    t->fontSizeMax = 72;

    Image* line = Ui::Img(body, "Line", Ui::White(), Ui::A(accent, 0.6f), false);
    RectTransform* lrt = RectOf(line->GetNode());
    lrt->SetAnchors({0.5f, 1}, {0.5f, 1});
    lrt->SetAnchoredPosition({0, -138});
    lrt->SetSizeDelta({size.x - 120, 4});

    if (dismissable) {
        Button* close = Ui::Button(body, "X", accent, [m] { m->Close(); }, 44, false);
        close->GetNode()->SetName("Close");
        RectTransform* crt = RectOf(close->GetNode());
        crt->SetAnchors({1, 1}, {1, 1});
        crt->SetAnchoredPosition({-62, -62});
        crt->SetSizeDelta({84, 84});
        Ui::GrowHitArea(close);
    }

    body->GetNode()->localScale.y = OpenScale;
    Tweens::ScaleY(body->GetNode(), 1, OpenSeconds).SetEase(Ease::OutBack).SetUnscaled();

    S().stack.push_back(m);
    return m;
}

void Modal::Back() {
    if (Dismissable) Close();
}

void Modal::Dispose() {
    if (OnDispose) {
        auto f = std::move(OnDispose);
        // A moved-from std::function has an unspecified value, so it is set to null; f then runs
        // once even if it leads back here.
        OnDispose = nullptr;
        f();
    }
}

void Modal::Close() {
    if (closed) return;
    // Set first, so a Close from either callback returns at once and OnDestroy, when the node
    // goes, does not dispose again.
    closed = true;
    // Off the stack before the callbacks run, so they see the next dialog as Top and may open
    // another.
    Remove(this);
    Tweens::KillTree(GetNode());
    Dispose();
    if (OnClose) {
        auto f = std::move(OnClose);
        OnClose = nullptr;
        f();
    }
    Scene::Destroy(GetNode());
}

void Modal::CloseAll() {
    // A copy, because Close erases from the stack while this loop runs.
    const std::vector<Modal*> open = S().stack;
    for (Modal* m : open) {
        // A dialog closed by another's OnDispose has left the stack already.
        if (std::find(S().stack.begin(), S().stack.end(), m) == S().stack.end()) continue;
        m->OnClose = nullptr;
        m->Close();
    }
    S().stack.clear();
}

void Modal::OnDestroy() {
    Remove(this);
    if (!closed) {
        closed = true;
        Dispose();
    }
}

// Drops the pointers without closing anything: no callback runs and no object is destroyed here.
void Modal::Stop() { S() = State{}; }

}  // namespace lumo
