#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "platform/RedeemOutcome.h"

namespace lumo {

class Button;
class Node;
class TextField;

// The gift-code input panel: an instance of the widget template "UI/TarvoSdkGiftCode" whose
// named parts it finds (the input "OpenAnim/RedeemCodePanel/Bg", "OpenAnim/ClaimBtn",
// "OpenAnim/CloseBtn"). Claim sends the code through GiftCodeService; while a request is out
// the claim button is off, and the input, the close button and the back key wait for the
// answer or its time-out. At most one panel is open.
class GiftCodePanel : public Component {
public:
    static constexpr const char* TemplatePath = "UI/TarvoSdkGiftCode";

    // Shows the panel on the application's modal layer if none is open; null when the template
    // is missing (logged) or a panel is already open.
    static GiftCodePanel* Open();
    // The same under any parent (tools and tests without an application root).
    static GiftCodePanel* OpenUnder(Node* parent);
    static void CloseIfOpen();
    static GiftCodePanel* Current();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void Refresh();
    void OnClaim();
    void Close();

    TextField* Input() const { return input; }
    Button* Claim() const { return claim; }
    Button* CloseButton() const { return closeButton; }

private:
    void OnFinished(TarvoSDK::RedeemOutcome outcome);
    void Refocus();
    TextField* input = nullptr;
    Button* claim = nullptr;
    Button* closeButton = nullptr;
    bool shown = false;
    uint64_t finishedToken = 0;
};

}  // namespace lumo
