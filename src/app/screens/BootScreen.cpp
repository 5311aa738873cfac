/*
 * Builds the start screen once and then lets the SDK bootstrap drive it: each state change rereads
 * the status text and shows or hides the retry button. The signed-out line is separate and stays
 * empty until it is set from outside, which needs Awake to have run.
 */
#include "app/screens/BootScreen.h"

#include "app/dialogs/DialogText.h"
#include "app/screens/ScreenKit.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Label.h"
#include "platform/SdkBootstrap.h"
#include "ui/Ui.h"

namespace lumo {


void BootScreen::Awake() {
    Node* r = GetNode();
    Label* lumo = Ui::Text(r, "LUMO", 178, ScreenKit::Whiter(Ui::Cyan, 0.25f), TextAnchor::MiddleCenter);
    Ui::Place(RectOf(lumo->GetNode()), {0.5f, 0.5f}, {0, 330}, {1060, 210});
    lumo->characterSpacing = 10;
    Label* veldrix = Ui::Text(r, "VELDRIX", 150, ScreenKit::Whiter(Ui::Magenta, 0.25f), TextAnchor::MiddleCenter);
    Ui::Place(RectOf(veldrix->GetNode()), {0.5f, 0.5f}, {0, 160}, {1060, 180});
    veldrix->characterSpacing = 10;

    status = Ui::Text(r, "", 40, Ui::Muted, TextAnchor::MiddleCenter);
    Ui::Place(RectOf(status->GetNode()), {0.5f, 0.5f}, {0, -60}, {900, 160});
    status->wordWrap = true;
    status->italic = false;

    account = Ui::Text(r, "", 30, Ui::A(Ui::Muted, 0.85f), TextAnchor::MiddleCenter);
    account->GetNode()->SetName("Account");
    Ui::Place(RectOf(account->GetNode()), {0.5f, 0.5f}, {0, -170}, {900, 44});
    // A long account name shrinks from 30 down to 20 to fit its single line.
    account->autoSize = true;
    account->fontSizeMin = 20;
    account->fontSizeMax = 30;

    Button* b = Ui::Button(r, "RETRY", Ui::Magenta, [] { TarvoSDK::SdkBootstrap::Retry(); }, 56, true);
    retry = b->GetNode();
    retry->SetName("Retry");
    Ui::Place(RectOf(retry), {0.5f, 0.5f}, {0, -260}, {460, 130});

    // The widgets must exist by now, as Refresh uses them unchecked. The direct call after
    // subscribing picks up the state already reached.
    stateToken = TarvoSDK::SdkBootstrap::StateChanged.Add([this] { Refresh(); });
    Refresh();
}

void BootScreen::Refresh() {
    status->text = TarvoSDK::SdkBootstrap::StatusText();
    retry->SetActive(TarvoSDK::SdkBootstrap::Failed());
}

void BootScreen::ShowSignedOut(const std::string& displayName) {
    account->text = DialogText::SignedOutLine(displayName, Ui::FontHasAll);
}

// The handler captures this, so it must be removed before the screen is gone.
void BootScreen::OnDestroy() { TarvoSDK::SdkBootstrap::StateChanged.Remove(stateToken); }

}  // namespace lumo
