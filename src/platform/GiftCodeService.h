#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/RedeemOutcome.h"
#include "shared/Event.h"

namespace lumo::TarvoSDK {

// Sends gift codes to the host, guards against double requests and lost answers, and grants
// rewards exactly once: a receipt is saved before the rewards, and the rewards, the ledger entry
// and the receipt's removal are written in one save. Every outcome is one toast with merge key
// "redeem" through the SDK bootstrap's application root. Main thread only.
namespace GiftCodeService {

// Counted in UTF-16 code units, as the host's text input and server count a code's length.
inline constexpr int MaxLength = 128;
inline constexpr int TimeoutSeconds = 60;

inline constexpr const char* TextEmpty = "Enter a gift code first";
inline constexpr const char* TextTryLater = "Redeem failed. Please try again later";
inline constexpr const char* TextRewardInvalid = "Redeem failed. Reward is invalid";
inline constexpr const char* TextSuccess = "Redeemed successfully";
inline constexpr const char* TextNetwork = "Network error. Please check your connection and try again";
inline constexpr const char* TextInvalid = "This gift code is not valid";
inline constexpr const char* TextUsed = "You have already used this gift code";
inline constexpr const char* TextExpired = "This gift code has expired";
inline constexpr const char* TextEnded = "This gift code event has ended";

// Display text and the fragments that select it, tried in this order.
struct RejectedRule {
    const char* text;
    std::vector<std::string_view> fragments;
};
extern const std::vector<RejectedRule> RejectedRules;

extern Event<RedeemOutcome> Finished;

bool Busy();
bool TimedOut();

// True when a request was sent, with a request id of its own. An answer is taken for it only when
// it names this request's id, or (from a host that sends no id) this request's code, or nothing
// at all; other answers are logged and ignored. An answer that says alreadyRedeemed carries the
// key of the account's first grant of the code: granted when the ledger lacks it, else "used".
bool Redeem(const std::string& input);
void OnSdkEvent(const std::string& name, const std::string& payloadJson);
void ReplayPendingReceipts();
void ResetForColdStart();

std::string FailureText(const std::string& errorCode, const std::string& message);
std::string RejectedText(const std::string& message);

// UTF-16 code units of UTF-8 text (a malformed byte counts as one).
int Utf16Length(std::string_view text);
// Without Unicode white space at either end.
std::string_view TrimWhite(std::string_view text);

// State, time-out, subscription and Finished's handlers.
void Stop();

}  // namespace GiftCodeService
}  // namespace lumo::TarvoSDK
