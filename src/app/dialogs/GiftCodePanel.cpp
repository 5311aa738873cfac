/*
 * Runs the gift-code panel from its template to its removal. OpenUnder instantiates the template
 * and records the panel in one shared slot, Awake finds the parts and subscribes to the service,
 * and OnDestroy undoes both. Claiming hands the text to GiftCodeService, whose Finished event
 * comes back through OnFinished. Refresh derives what can be pressed from the service's state, so
 * it has to run after each change of that state.
 */
#include "app/dialogs/GiftCodePanel.h"

#include "app/App.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextField.h"
#include "engine/ui/WidgetTemplate.h"
#include "platform/GiftCodeService.h"
#include "shared/Log.h"

namespace lumo {
namespace {

// The slot that limits the game to one panel: OpenUnder fills it, OnDestroy empties it.
GiftCodePanel*& OpenPanel() {
    static GiftCodePanel* open = nullptr;
    return open;
}

bool MayLeave() { return !TarvoSDK::GiftCodeService::Busy() || TarvoSDK::GiftCodeService::TimedOut(); }

}  // namespace

GiftCodePanel* GiftCodePanel::Open() {
    // The root's modal layer, by the names the root gives its objects.
    Node* layer = Scene::Find("[App]/Canvas/Modals");
    if (!layer) {
        Log::Error("[GiftCode] no modal layer to open the panel on");
        return nullptr;
    }
    return OpenUnder(layer);
}

GiftCodePanel* GiftCodePanel::OpenUnder(Node* parent) {
    if (OpenPanel()) return nullptr;
    const auto layout = WidgetTemplate::Load(TemplatePath);
    if (!layout) {
        Log::Error(std::string("[GiftCode] panel template missing: ") + TemplatePath);
        return nullptr;
    }
    Node* n = layout->Instantiate(parent);
    if (!n) return nullptr;
    OpenPanel() = n->AddComponent<GiftCodePanel>();
    return OpenPanel();
}

// Unlike Close, this does not ask MayLeave, so it removes the panel even while a request is out.
void GiftCodePanel::CloseIfOpen() {
    if (GiftCodePanel* p = OpenPanel()) Scene::Destroy(p->GetNode());
}

GiftCodePanel* GiftCodePanel::Current() { return OpenPanel(); }

void GiftCodePanel::Awake() {
    Node* anim = GetNode()->Find("OpenAnim");
    if (!anim) {
        Log::Error("[GiftCode] panel template has no OpenAnim");
        return;
    }
    if (Node* n = anim->Find("RedeemCodePanel/Bg")) input = n->GetComponent<TextField>();
    if (Node* n = anim->Find("ClaimBtn")) claim = n->GetComponent<Button>();
    if (Node* n = anim->Find("CloseBtn")) closeButton = n->GetComponent<Button>();
    if (!input || !claim || !closeButton) Log::Error("[GiftCode] panel template lacks its input or buttons");
    if (claim) claim->onClick.Add([this] { OnClaim(); });
    if (closeButton) closeButton->onClick.Add([this] { Close(); });
    if (input) input->characterLimit = TarvoSDK::GiftCodeService::MaxLength;
    // The callback captures this, so the token is kept for OnDestroy to remove it before the panel
    // is gone.
    finishedToken = TarvoSDK::GiftCodeService::Finished.Add([this](TarvoSDK::RedeemOutcome o) { OnFinished(o); });
}

void GiftCodePanel::Update() {
    if (!shown) {
        shown = true;
        Refresh();
        if (input) input->Focus();
    }
    if (Input::GetKeyDown(Key::Escape)) {
        // Marked even when Close then refuses, so the key press counts as used while a request is
        // out.
        if (App::I) App::I->MarkBackHandled();
        Close();
    }
}

void GiftCodePanel::Refresh() {
    const bool mayLeave = MayLeave();
    if (input) {
        input->interactable = mayLeave;
        if (!mayLeave) input->Blur();
    }
    if (closeButton) closeButton->interactable = mayLeave;
    // Claim looks at Busy alone: after a time-out the panel can be left, but no second code can be
    // sent while the first is still out.
    if (claim) claim->interactable = !TarvoSDK::GiftCodeService::Busy();
    // Parts that do not react look it.
    for (Button* b : {claim, closeButton})
        if (b)
            if (auto* g = b->GetNode()->GetComponent<CanvasGroup>()) g->alpha = b->interactable ? 1.0f : 0.4f;
}

void GiftCodePanel::OnClaim() {
    if (TarvoSDK::GiftCodeService::Busy() || !input) return;
    // A true result means a request is now out, so Refresh locks the controls; on false the player
    // gets the cursor back to correct the code.
    if (TarvoSDK::GiftCodeService::Redeem(input->Text())) Refresh();
    else Refocus();
}

void GiftCodePanel::Refocus() {
    if (input && input->IsInteractable()) input->Focus();
}

void GiftCodePanel::OnFinished(TarvoSDK::RedeemOutcome outcome) {
    // Has to come first: it makes the input interactable again, which Refocus tests. A failed code
    // stays in the field for editing, while a successful one is cleared.
    Refresh();
    if (outcome == TarvoSDK::RedeemOutcome::Success) {
        if (input) {
            input->SetText("");
            input->Blur();
        }
    } else {
        Refocus();
    }
}

void GiftCodePanel::Close() {
    if (MayLeave()) Scene::Destroy(GetNode());
}

void GiftCodePanel::OnDestroy() {
    TarvoSDK::GiftCodeService::Finished.Remove(finishedToken);
    // Clears the slot just when it holds this panel, so another panel's entry is never wiped.
    if (OpenPanel() == this) OpenPanel() = nullptr;
}

}  // namespace lumo
