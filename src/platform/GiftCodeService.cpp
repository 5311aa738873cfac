/*
 * Takes a typed gift code to the host and turns the host's answer into rewards, a toast and a
 * Finished event. Redeem trims and checks the text, records the request in the shared state and
 * starts a time-out; OnSdkEvent brings the answer to OnResult, which matches it to that request
 * before Grant or FailureText chooses the text. Grant saves a receipt before the rewards, and
 * ReplayPendingReceipts completes receipts left behind once an account is ready. One request is
 * open at a time.
 */
#include "platform/GiftCodeService.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/SdkAccount.h"
#include "platform/SdkBootstrap.h"
#include "platform/SdkEvents.h"
#include "platform/SdkPayload.h"
#include "platform/SdkTimers.h"
#include "platform/SdkTiming.h"
#include "platform/TarvoSdkBridge.h"
#include "progress/Inventory.h"
#include "progress/RewardParser.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"
#include "shared/Utf8.h"

namespace lumo::TarvoSDK::GiftCodeService {

// The first rule with a matching fragment wins, so order matters: a text holding both "expired"
// and "closed" gives TextExpired.
const std::vector<RejectedRule> RejectedRules = {
    {TextUsed, {"you have reached", "already used", "已达到该兑换码的使用上限"}},
    {TextExpired, {"expired", "已过期"}},
    {TextEnded, {"closed", "已关闭", "活动已结束"}},
    {TextInvalid, {"not found", "usage limit reached", "不存在", "无效"}},
    {TextEmpty, {"cannot be empty", "is empty", "不能为空"}},
};

Event<RedeemOutcome> Finished;

namespace {

// busy spans the whole wait, even past the time-out. requestAccount, requestCode and requestId
// describe the open request and count only while busy is set; a timeout of 0 means that no timer
// is pending.
struct State {
    bool busy = false;
    bool timedOut = false;
    std::string requestAccount;
    std::string requestCode;
    std::string requestId;
    uint64_t requests = 0;  // kept across cold starts, so an answer from before one matches nothing
    SdkTimers::Id timeout = 0;
    std::optional<Event<const std::string&, const std::string&>::Token> subscription;
};

State& S() {
    static State s;
    return s;
}

void EnsureSubscribed() {
    if (S().subscription) return;
    S().subscription = SdkBootstrap::EventReceived.Add(
        [](const std::string& name, const std::string& payload) { OnSdkEvent(name, payload); });
}

void Toast(const std::string& text) {
    if (SdkBootstrap* b = SdkBootstrap::Instance()) b->Root().ShowToast(text, "redeem");
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ContainsNoCase(std::string_view text, std::string_view fragment) {
    return Lower(text).find(Lower(fragment)) != std::string::npos;
}

int64_t UnixNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The server's list, merged once more into a fresh list; entries the merge refuses are dropped.
std::vector<Reward> ParseRewards(const std::string& rewardJson) {
    std::vector<Reward> list;
    for (const Reward& r : RewardParser::ParseServer(rewardJson)) {
        RewardParser::MergeResult merged = RewardParser::Merge(list, r);
        if (!merged.error.empty()) Log::Warning("[Redeem] reward skipped: " + merged.error);
        else list = std::move(merged.list);
    }
    return list;
}

void RemoveReceipt(SaveData& d, const std::string& key) {
    auto& list = d.pendingRedeems;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const PendingRedeem& p) { return p.transactionKey == key; }),
               list.end());
}

// Rewards, ledger entry and receipt removal in one save, whose reason uploads at once.
bool GrantReceipt(const std::vector<Reward>& rewards, const std::string& key) {
    return Inventory::Grant(rewards, "redeem", [key](SaveData& d) {
        SaveManager::MarkTransactionGranted(key);
        RemoveReceipt(d, key);
    });
}

// The toast text; ok tells whether the rewards were granted.
std::string Grant(const std::string& key, const std::string& rewardJson, bool& ok) {
    ok = false;
    // Without a key the grant could not be entered in the ledger, so a repeat would go unnoticed.
    if (key.empty()) return TextTryLater;
    if (SaveManager::IsTransactionGranted(key)) return TextUsed;
    const std::vector<Reward> rewards = ParseRewards(rewardJson);
    // Checked before the receipt is written, so an answer whose rewards cannot be used leaves no
    // receipt behind.
    if (rewards.empty()) return TextRewardInvalid;
    SaveData& d = SaveManager::Data();
    d.pendingRedeems.push_back({key, SdkAccount::UserId(), rewardJson, UnixNowMs()});
    // Once this save succeeds, a stop before the grant does not lose the reward:
    // ReplayPendingReceipts finds the receipt when the same account is next ready.
    if (!SaveManager::Save("redeem_receipt")) {
        // Removes the receipt just added, not an older one that may share its key.
        auto& list = SaveManager::Data().pendingRedeems;
        for (auto it = list.end(); it != list.begin();) {
            --it;
            if (it->transactionKey == key) {
                list.erase(it);
                break;
            }
        }
        Log::Error("[Redeem] receipt could not be saved, reward not granted");
        return TextTryLater;
    }
    ok = GrantReceipt(rewards, key);
    return ok ? TextSuccess : TextTryLater;
}

// busy stays set: a late answer is still matched and granted by OnResult, and Redeem turns other
// codes away until then or until a cold start. Finished can therefore fire twice for one request,
// first with TimedOut and then with its result.
void OnTimeout() {
    S().timeout = 0;
    S().timedOut = true;
    Toast(TextTryLater);
    Finished(RedeemOutcome::TimedOut);
}

// An answer that names another request (a copy of an earlier answer, or one from before a cold
// start) is not this request's: taking it would refuse this code and drop its real answer. A host
// that names nothing gets the first answer, as before.
bool IsForThisRequest(const JsonMap& payload) {
    const std::string id = SdkPayload::Str(payload, "requestId");
    // An id decides alone when present: with "3" open, an answer naming "2" is refused even if its
    // code is the same.
    if (!id.empty()) return id == S().requestId;
    const std::string code = SdkPayload::Str(payload, "code");
    return code.empty() || code == S().requestCode;
}

void OnResult(const JsonMap& payload) {
    State& s = S();
    if (!s.busy) {
        Log::Warning("[Redeem] result without a request, ignored");
        return;
    }
    if (!IsForThisRequest(payload)) {
        Log::Warning("[Redeem] result for another request, ignored");
        return;
    }
    // The request is closed before Finished is raised, so a handler can call Redeem again at once.
    SdkTimers::Cancel(s.timeout);
    s.timeout = 0;
    s.busy = false;
    s.timedOut = false;
    // The receipt would otherwise be booked to whoever is signed in now, since Grant takes the
    // account id from SdkAccount.
    if (s.requestAccount != SdkAccount::UserId()) {
        Log::Warning("[Redeem] result for a previous account, not granted");
        return;
    }
    bool ok = false;
    std::string text;
    if (SdkPayload::Bool(payload, "alreadyRedeemed"))
        Log::Info("[Redeem] the host answered a repeated redemption with its first key");
    if (SdkPayload::Bool(payload, "ok"))
        text = Grant(SdkPayload::Str(payload, "transactionKey"), SdkPayload::Str(payload, "rewardJson"), ok);
    else
        text = FailureText(SdkPayload::Str(payload, "errorCode"), SdkPayload::Str(payload, "message"));
    Log::Info(std::string("[Redeem] result ok=") + (ok ? "True" : "False") +
              " code=" + SdkPayload::Str(payload, "errorCode"));
    Toast(text);
    Finished(ok ? RedeemOutcome::Success : RedeemOutcome::Failed);
}

}  // namespace

bool Busy() { return S().busy; }
bool TimedOut() { return S().timedOut; }

bool Redeem(const std::string& input) {
    EnsureSubscribed();
    State& s = S();
    const std::string code(TrimWhite(input));
    if (code.empty()) {
        Toast(TextEmpty);
        return false;
    }
    if (Utf16Length(code) > MaxLength) {
        Toast(TextInvalid);
        return false;
    }
    if (s.busy || !SdkAccount::IsReady()) {
        Toast(TextTryLater);
        return false;
    }
    // The request is fully described before RedeemCode runs, so an answer raised during that call
    // would find busy set and its id in place.
    s.busy = true;
    s.timedOut = false;
    s.requestAccount = SdkAccount::UserId();
    s.requestCode = code;
    s.requestId = std::to_string(++s.requests);
    s.timeout = SdkTimers::After(SdkTiming::Current().redeemTimeoutMs, OnTimeout);
    TarvoSdkBridge::RedeemCode(code, s.requestId);
    return true;
}

void OnSdkEvent(const std::string& name, const std::string& payloadJson) {
    if (name == SdkEvents::RedeemStateChanged)
        Log::Info("[Redeem] state " + SdkPayload::Str(SdkPayload::Parse(payloadJson), "state"));
    else if (name == SdkEvents::RedeemResult)
        OnResult(SdkPayload::Parse(payloadJson));
}

void ReplayPendingReceipts() {
    EnsureSubscribed();
    // A copy, because granting and removing change the stored list while this loop runs.
    const std::vector<PendingRedeem> receipts = SaveManager::Data().pendingRedeems;
    for (const PendingRedeem& r : receipts) {
        if (r.accountId != SdkAccount::UserId()) continue;
        // Ledger entry and receipt can exist together, for example when ApplySnapshot carries a
        // local receipt into a record whose ledger already has the key. The receipt is then
        // removed without a second grant.
        if (SaveManager::IsTransactionGranted(r.transactionKey)) {
            RemoveReceipt(SaveManager::Data(), r.transactionKey);
            SaveManager::Save("redeem_receipt_done");
            continue;
        }
        const std::vector<Reward> rewards = ParseRewards(r.rewardJson);
        if (rewards.empty()) continue;
        const bool granted = GrantReceipt(rewards, r.transactionKey);
        Log::Info(std::string("[Redeem] replayed receipt granted=") + (granted ? "True" : "False"));
    }
}

// With busy cleared, OnResult drops an answer that arrives before the next request; after that the
// request id tells old answers apart.
void ResetForColdStart() {
    State& s = S();
    SdkTimers::Cancel(s.timeout);
    s.timeout = 0;
    s.busy = false;
    s.timedOut = false;
    s.requestAccount.clear();
    s.requestCode.clear();
    s.requestId.clear();
}

std::string FailureText(const std::string& errorCode, const std::string& message) {
    // One error code covers both cases, told apart by the message: "Code too long" gives
    // TextInvalid, other messages give TextEmpty.
    if (errorCode == "EMPTY_INPUT") return ContainsNoCase(message, "too long") ? TextInvalid : TextEmpty;
    if (errorCode == "REDEEM_INVALID_CODE") return TextInvalid;
    if (errorCode == "ACTIVITY_UNAVAILABLE") return TextEnded;
    if (errorCode == "AUTH_NETWORK" || errorCode == "NETWORK_ERROR") return TextNetwork;
    if (errorCode == "SERVER_REJECTED") return RejectedText(message);
    return TextTryLater;
}

std::string RejectedText(const std::string& message) {
    for (const RejectedRule& rule : RejectedRules)
        for (std::string_view fragment : rule.fragments)
            if (ContainsNoCase(message, fragment)) return rule.text;
    return TextTryLater;
}

int Utf16Length(std::string_view text) { return static_cast<int>(Utf8::Utf16Length(text)); }

namespace {

// The code point of the well-formed character at i and its length, or length 0.
std::pair<uint32_t, size_t> Decode(std::string_view t, size_t i) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b < 0x80) return {b, 1};
    const size_t len = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > t.size()) return {0, 0};
    // Keeps the lead byte's payload bits: for a length of 3, 0x7F >> 3 is 0x0F, so E3 80 80 starts
    // with 3 and grows to 0xC0, then 0x3000.
    uint32_t cp = b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(t[i + k]);
        if ((c & 0xC0) != 0x80) return {0, 0};
        cp = cp << 6 | (c & 0x3F);
    }
    return {cp, len};
}

bool IsWhite(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Length of the white character ending at end, or 0.
size_t WhiteBefore(std::string_view t, size_t end) {
    // Tries 1 to 4 bytes back and accepts only a character that fills exactly that span. For E3 80
    // 80 at the end, lengths 1 and 2 fail because they start on a continuation byte, and length 3
    // gives U+3000.
    for (size_t len = 1; len <= 4 && len <= end; ++len) {
        const auto [cp, n] = Decode(t, end - len);
        if (n == len) return IsWhite(cp) ? len : 0;
    }
    return 0;
}

}  // namespace

// The result is a view into text, so the caller's string must outlive it; Redeem copies it. "  AB
// " narrows from 0..5 to 2..4, and a text of white space alone ends with begin at its size and
// comes out empty. A malformed byte stops the trimming on its side.
std::string_view TrimWhite(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const auto [cp, n] = Decode(text, begin);
        if (n == 0 || !IsWhite(cp)) break;
        begin += n;
    }
    size_t end = text.size();
    while (end > begin) {
        const size_t n = WhiteBefore(text, end);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

void Stop() {
    State& s = S();
    if (s.subscription) SdkBootstrap::EventReceived.Remove(*s.subscription);
    s = State();
    Finished.Clear();
}

}  // namespace lumo::TarvoSDK::GiftCodeService
