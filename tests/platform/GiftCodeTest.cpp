/*
 * Checks the life of a gift code request, from the local checks through the host's answer to the
 * reward in the save. Redeem sends one request and stays busy until a result closes it; Answer
 * plays the host and runs a frame so that the result is handled. A successful result is first
 * written as a receipt, then granted and entered in the ledger of transaction keys, which stops a
 * second grant. Toasts, outcomes, coins and save reasons show which path was taken. Receipts left
 * behind are granted later by ReplayPendingReceipts.
 */
#include <gtest/gtest.h>

#include "PlatformFixture.h"

namespace lumo::test {
namespace {

class GiftCode : public PlatformTest {
protected:
    // What the service reported through Finished, in order. Results that are ignored or belong to
    // another account add nothing here.
    std::vector<RedeemOutcome> outcomes;

    void SetUp() override {
        PlatformTest::SetUp();
        // Seconds to milliseconds, so the tests wait as long as the service itself states. The
        // time-out test sets its own value.
        SdkTiming::Current().redeemTimeoutMs = GiftCodeService::TimeoutSeconds * 1000;
        StartSignedIn();
        GiftCodeService::Finished.Add([this](RedeemOutcome o) { outcomes.push_back(o); });
        // Cleared last, so toasts shown while signing in are not mistaken for a redemption's.
        root.toasts.clear();
    }

    // The reward goes in as plain text, which lets a test send a reward that is empty or not JSON
    // inside an otherwise readable answer.
    static std::string Result(bool ok, const std::string& key, const std::string& rewards,
                              const std::string& code = "", const std::string& message = "") {
        return Json::Object("ok", ok, "transactionKey", key, "rewardJson", rewards, "errorCode", code, "message", message);
    }
    void Answer(const std::string& payload) {
        RaiseFromHost("RedeemResult", payload);
        // The raised event is handled during a frame, so after this call the toasts, outcomes and
        // save can be checked directly.
        Frame();
    }
    std::string LastToast() const { return root.toasts.empty() ? "" : root.toasts.back().first; }
    // The request id the game sent with its last redeemCode call.
    static std::string LastRequestId() {
        const auto calls = FakeHost::CallsNamed("redeemCode");
        if (calls.empty()) return "";
        const std::string& c = calls.back();
        // The id lies between the last comma and the closing bracket. For "redeemCode(AAA,17)" the
        // comma is at 14 and the size is 18, so two characters from position 15 give "17".
        const size_t comma = c.rfind(',');
        return comma == std::string::npos ? "" : c.substr(comma + 1, c.size() - comma - 2);
    }
    // An answer naming its request, as a host that echoes the code and the request id sends it.
    static std::string Tagged(const std::string& payload, const std::string& code, const std::string& requestId) {
        // Cuts off the closing brace, appends the fields and closes the object again: {"ok":true}
        // with code AAA becomes {"ok":true,"code":"AAA"}. The payload must already hold a field,
        // because each addition starts with a comma, and the values are not escaped, so they must
        // be plain text. An empty value leaves its field out.
        std::string out = payload.substr(0, payload.size() - 1);
        if (!code.empty()) out += ",\"code\":\"" + code + "\"";
        if (!requestId.empty()) out += ",\"requestId\":\"" + requestId + "\"";
        return out + "}";
    }
};

// An answer delivered twice must not be taken for the next request's answer: it would refuse
// that code ("already used") and drop its real answer although the host has used the code up.
struct DoubledCase {
    const char* name;
    // Which of the two fields the host puts into its answers; with both false the copy could not
    // be told from the real answer.
    bool withCode, withRequestId;
    std::string first, second;  // the codes redeemed one after the other
};
// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of its raw bytes.
void PrintTo(const DoubledCase& c, std::ostream* os) { *os << c.name; }

class GiftCodeDoubled : public GiftCode, public ::testing::WithParamInterface<DoubledCase> {};

TEST_P(GiftCodeDoubled, TheNextCodesRealAnswerIsGranted) {
    const DoubledCase& c = GetParam();
    // Turns a field off by passing an empty string, which Tagged leaves out.
    auto tag = [&](const std::string& payload, const std::string& code, const std::string& id) {
        return Tagged(payload, c.withCode ? code : "", c.withRequestId ? id : "");
    };
    ASSERT_TRUE(GiftCodeService::Redeem(c.first));
    const std::string firstAnswer = tag(Result(true, "txA", "{\"coin\":5}"), c.first, LastRequestId());
    Answer(firstAnswer);
    ASSERT_TRUE(GiftCodeService::Redeem(c.second));  // sent as soon as the first answer came
    const std::string secondId = LastRequestId();
    EXPECT_NE(secondId, "");
    // The second request is open now. The copy still names the first code, the first id or both,
    // so it must be ignored and leave the request waiting.
    Answer(firstAnswer);  // the host's second copy
    EXPECT_TRUE(GiftCodeService::Busy()) << "the copy is not the answer to the second request";
    EXPECT_TRUE(Logged("[Redeem] result for another request, ignored"));
    Answer(tag(Result(true, "txB", "{\"coin\":7}"), c.second, secondId));
    EXPECT_FALSE(GiftCodeService::Busy());
    // Five coins from the first answer and seven from the second; the copy adds none.
    EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins + 5 + 7);
    EXPECT_EQ(SaveManager::Data().grantedTransactions, (std::vector<std::string>{"txA", "txB"}));
    EXPECT_EQ(outcomes, (std::vector<RedeemOutcome>{RedeemOutcome::Success, RedeemOutcome::Success}));
    EXPECT_EQ(LastToast(), "Redeemed successfully");
}

// With different codes, either field is enough to spot the copy. When the same code is sent twice
// the code matches both requests, and only the request id separates them.
INSTANTIATE_TEST_SUITE_P(
    Answers, GiftCodeDoubled,
    ::testing::Values(DoubledCase{"MatchedByCode", true, false, "AAA", "BBB"},
                      DoubledCase{"MatchedByRequestId", false, true, "AAA", "BBB"},
                      DoubledCase{"MatchedByBoth", true, true, "AAA", "BBB"},
                      DoubledCase{"SameCodeTwiceMatchedByRequestId", true, true, "AAA", "AAA"}),
    [](const auto& info) { return std::string(info.param.name); });

// A host that answers a repeated redemption with the first grant's key says so; the game grants it
// when that key is not in its ledger yet (the first answer was lost or cut off), once.
TEST_F(GiftCode, ARepeatedRedemptionWithItsFirstKeyIsGrantedOnce) {
    struct Case {
        std::string key;
        std::string toast;
        int coins;
    };
    const Case cases[] = {
        {"tx-first", "Redeemed successfully", SaveData::StartCoins + 9},
        {"tx-first", "You have already used this gift code", SaveData::StartCoins + 9},
    };
    // Both rounds send the same key. The first finds it missing from the ledger and adds 9 coins;
    // the second finds it there, so the coins stay as they were and the outcome is Failed.
    for (const Case& c : cases) {
        ASSERT_TRUE(GiftCodeService::Redeem("AGAIN"));
        std::string payload = Tagged(Result(true, c.key, "{\"coin\":9}"), "AGAIN", LastRequestId());
        // Goes in just before the closing brace, keeping the payload a valid object.
        payload.insert(payload.size() - 1, ",\"alreadyRedeemed\":true");
        Answer(payload);
        EXPECT_EQ(LastToast(), c.toast);
        EXPECT_EQ(SaveManager::Data().coins, c.coins);
    }
    EXPECT_TRUE(Logged("[Redeem] the host answered a repeated redemption with its first key"));
    EXPECT_EQ(outcomes, (std::vector<RedeemOutcome>{RedeemOutcome::Success, RedeemOutcome::Failed}));
}

TEST_F(GiftCode, ASuccessfulRedemptionGrantsOnceInOneSaveAndUploadsAtOnce) {
    std::vector<std::string> reasons;
    SaveManager::Saved.Add([&](const std::string& r) { reasons.push_back(r); });
    ASSERT_TRUE(GiftCodeService::Redeem("  LUMO2026 \n"));
    // The spaces and the line break around the code are gone by the time it reaches the host.
    EXPECT_EQ(FakeHost::CallsNamed("redeemCode"), (std::vector<std::string>{"redeemCode(LUMO2026," + LastRequestId() + ")"}));
    EXPECT_FALSE(LastRequestId().empty()) << "the request goes with an id the host echoes";
    EXPECT_TRUE(GiftCodeService::Busy());
    // This answer names neither code nor request id. Such an answer is accepted for whichever
    // request is open.
    Answer(Result(true, "tx1", "{\"coin\":500,\"emp\":1}"));
    EXPECT_EQ(LastToast(), "Redeemed successfully");
    EXPECT_EQ(root.toasts.back().second, "redeem");
    EXPECT_EQ(outcomes, (std::vector<RedeemOutcome>{RedeemOutcome::Success}));
    EXPECT_FALSE(GiftCodeService::Busy());
    const SaveData& d = SaveManager::Data();
    // 300 coins at the start plus the 500 of the reward.
    EXPECT_EQ(d.coins, 800);
    EXPECT_EQ(d.items[0], 3);
    EXPECT_EQ(d.grantedTransactions, (std::vector<std::string>{"tx1"}));
    EXPECT_TRUE(d.pendingRedeems.empty());
    // The receipt is saved before the reward. If the game ended between the two saves, the receipt
    // would still be there to replay; in the opposite order a reward could be saved without one.
    // Coins, item and ledger entry then share the second save.
    EXPECT_EQ(reasons, (std::vector<std::string>{"redeem_receipt", "redeem"}));
    EXPECT_EQ(FakeHost::CallsNamed("saveCloudNow"), (std::vector<std::string>{"saveCloudNow(redeem)"}));
    EXPECT_TRUE(Logged("[Redeem] result ok=True code="));
}

// The limit is 128 UTF-16 code units after trimming, not bytes or characters. An empty or overlong
// code gets its own toast and never reaches the host.
TEST_F(GiftCode, CodesAreCheckedLocallyBeforeSending) {
    struct Case {
        std::string input;
        std::string toast;
    };
    const std::string max(128, 'A');
    // 127 ASCII letters and one character outside the basic plane: 129 UTF-16 code units.
    const std::string astral = std::string(127, 'A') + "\xF0\x9F\x8E\x81";
    const Case refused[] = {
        {"", "Enter a gift code first"},
        {" \t\xE3\x80\x80\xC2\xA0", "Enter a gift code first"},  // ideographic and no-break spaces trimmed too
        {max + "A", "This gift code is not valid"},
        {astral, "This gift code is not valid"},
    };
    for (const Case& c : refused) {
        // Without this a round that showed no toast would pass on the one left by the round
        // before.
        root.toasts.clear();
        EXPECT_FALSE(GiftCodeService::Redeem(c.input));
        EXPECT_EQ(LastToast(), c.toast);
    }
    EXPECT_TRUE(FakeHost::CallsNamed("redeemCode").empty());
    // 128 letters, or 126 letters and one character of four UTF-8 bytes (two units), are sent.
    EXPECT_TRUE(GiftCodeService::Redeem(max));
    // The request just sent is still open and would make the next Redeem fail as busy.
    GiftCodeService::ResetForColdStart();
    EXPECT_TRUE(GiftCodeService::Redeem(std::string(126, 'A') + "\xF0\x9F\x8E\x81"));
}

// The second code is turned down, not queued: the host has seen a single call, the one for the
// first code.
TEST_F(GiftCode, ASecondClaimWhileBusyIsRefused) {
    ASSERT_TRUE(GiftCodeService::Redeem("ONE"));
    EXPECT_FALSE(GiftCodeService::Redeem("TWO"));
    EXPECT_EQ(LastToast(), "Redeem failed. Please try again later");
    EXPECT_EQ(FakeHost::CallsNamed("redeemCode").size(), 1u);
}

TEST_F(GiftCode, NoAccountNoRequest) {
    // Undoes the sign-in of SetUp, so the refusal comes from the missing account and not from the
    // code.
    SdkAccount::Clear();
    EXPECT_FALSE(GiftCodeService::Redeem("ONE"));
    EXPECT_EQ(LastToast(), "Redeem failed. Please try again later");
}

struct FailureCase {
    std::string code;
    std::string message;
    std::string toast;
};

// The error code is looked at first. The message matters for SERVER_REJECTED, and for EMPTY_INPUT
// when it says the code is too long; with an unknown error code even "already used" gives the
// general failure. Fragments are matched without regard to case, in English and Chinese.
TEST_F(GiftCode, FailureTextsByErrorCodeAndRejectionMessage) {
    const FailureCase cases[] = {
        {"EMPTY_INPUT", "", "Enter a gift code first"},
        {"EMPTY_INPUT", "Code TOO LONG", "This gift code is not valid"},
        {"REDEEM_INVALID_CODE", "", "This gift code is not valid"},
        {"ACTIVITY_UNAVAILABLE", "", "This gift code event has ended"},
        {"AUTH_NETWORK", "", "Network error. Please check your connection and try again"},
        {"NETWORK_ERROR", "", "Network error. Please check your connection and try again"},
        {"REDEEM_BUSY", "", "Redeem failed. Please try again later"},
        {"SOMETHING_NEW", "already used", "Redeem failed. Please try again later"},
        {"SERVER_REJECTED", "Code USAGE LIMIT Reached", "This gift code is not valid"},
        // The first rule wins even when a later rule's fragment is present too.
        {"SERVER_REJECTED", "You have reached the limit: code not found, expired", "You have already used this gift code"},
        {"SERVER_REJECTED", "Already Used", "You have already used this gift code"},
        {"SERVER_REJECTED", "兑换失败：已达到该兑换码的使用上限", "You have already used this gift code"},
        {"SERVER_REJECTED", "code expired; event closed", "This gift code has expired"},
        {"SERVER_REJECTED", "兑换码已过期", "This gift code has expired"},
        {"SERVER_REJECTED", "event Closed", "This gift code event has ended"},
        {"SERVER_REJECTED", "已关闭", "This gift code event has ended"},
        {"SERVER_REJECTED", "活动已结束", "This gift code event has ended"},
        {"SERVER_REJECTED", "兑换码不存在", "This gift code is not valid"},
        {"SERVER_REJECTED", "无效", "This gift code is not valid"},
        {"SERVER_REJECTED", "code cannot be empty", "Enter a gift code first"},
        {"SERVER_REJECTED", "input is empty", "Enter a gift code first"},
        {"SERVER_REJECTED", "兑换码不能为空", "Enter a gift code first"},
        {"SERVER_REJECTED", "quota exceeded", "Redeem failed. Please try again later"},
        {"SERVER_REJECTED", "", "Redeem failed. Please try again later"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.code + " / " + c.message);
        // Succeeds in every round only because the failure before it closed its request.
        ASSERT_TRUE(GiftCodeService::Redeem("CODE"));
        Answer(Result(false, "", "", c.code, c.message));
        EXPECT_EQ(LastToast(), c.toast);
        EXPECT_EQ(outcomes.back(), RedeemOutcome::Failed);
    }
    // Failed answers leave nothing in the ledger.
    EXPECT_TRUE(SaveManager::Data().grantedTransactions.empty());
}

// The first matching rule decides the text, so the order is part of the behaviour. A message that
// contains both "reached the limit" and "expired" must report a used code; with the first two
// rules swapped it would report an expired one.
TEST_F(GiftCode, RejectedRulesKeepTheirOrder) {
    std::vector<std::string> texts;
    for (const auto& r : GiftCodeService::RejectedRules) texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"You have already used this gift code", "This gift code has expired",
                                               "This gift code event has ended", "This gift code is not valid",
                                               "Enter a gift code first"}));
}

// The host reports success in each case, yet nothing can be granted: the key is missing, the key
// is already in the ledger, or the reward is unusable. These are found before a receipt is
// written, so nothing is left for a later replay.
TEST_F(GiftCode, GrantsThatCannotBeMade) {
    struct Case {
        std::string key;
        std::string rewards;
        std::string toast;
    };
    // Puts the second case's key in the ledger. The three fresh keys are not there, so those cases
    // get as far as the reward check.
    SaveManager::Data().grantedTransactions = {"old"};
    const Case cases[] = {
        {"", "{\"coin\":5}", "Redeem failed. Please try again later"},
        {"old", "{\"coin\":5}", "You have already used this gift code"},
        {"fresh1", "{\"nothing\":5}", "Redeem failed. Reward is invalid"},
        {"fresh2", "", "Redeem failed. Reward is invalid"},
        {"fresh3", "not json", "Redeem failed. Reward is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " " + c.rewards);
        ASSERT_TRUE(GiftCodeService::Redeem("CODE"));
        Answer(Result(true, c.key, c.rewards));
        EXPECT_EQ(LastToast(), c.toast);
        EXPECT_EQ(outcomes.back(), RedeemOutcome::Failed);
        EXPECT_TRUE(SaveManager::Data().pendingRedeems.empty()) << "no receipt written";
    }
    EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins);
    EXPECT_TRUE(Logged("[Redeem] result ok=False code="));
}

TEST_F(GiftCode, AFailedReceiptSaveGrantsNothingAndRemovesTheReceipt) {
    SaveManager::Save("first");  // the main file exists
    // Set after the request is sent and lifted right after the answer, so the write that fails is
    // the one for the receipt.
    Storage::SetFaultForTests({.readOnly = true});
    ASSERT_TRUE(GiftCodeService::Redeem("CODE"));
    Answer(Result(true, "tx", "{\"coin\":5}"));
    Storage::SetFaultForTests({});
    EXPECT_EQ(LastToast(), "Redeem failed. Please try again later");
    EXPECT_TRUE(Logged("[Redeem] receipt could not be saved, reward not granted"));
    // The receipt had to be added in memory to be saved. It is taken out again, or a later save
    // would store it and a replay could grant a reward the player was told had failed.
    EXPECT_TRUE(SaveManager::Data().pendingRedeems.empty());
    EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins);
    // The key stays out of the ledger, so the ledger would not refuse it as already granted.
    EXPECT_FALSE(SaveManager::IsTransactionGranted("tx"));
}

TEST_F(GiftCode, ALostAnswerTimesOutKeepsTheRequestOpenAndALateAnswerIsGrantedOnce) {
    SdkTiming::Current().redeemTimeoutMs = 60000;
    ASSERT_TRUE(GiftCodeService::Redeem("CODE"));
    // One millisecond short of the limit nothing happens; the next one reaches exactly 60000 and
    // the time-out is reported.
    Advance(59999);
    EXPECT_FALSE(GiftCodeService::TimedOut());
    Advance(1);
    EXPECT_TRUE(GiftCodeService::TimedOut());
    // Timing out tells the player but does not close the request, because the host may have used
    // the code up already. That is why another Redeem is refused and the late answer below still
    // counts.
    EXPECT_TRUE(GiftCodeService::Busy());
    EXPECT_EQ(LastToast(), "Redeem failed. Please try again later");
    EXPECT_EQ(outcomes, (std::vector<RedeemOutcome>{RedeemOutcome::TimedOut}));
    EXPECT_FALSE(GiftCodeService::Redeem("AGAIN"));
    const std::string late = Result(true, "tx-late", "{\"coin\":7}");
    Answer(late);
    Answer(late);  // delivered twice
    // 300 at the start plus 7 once. The first copy closed the request, so the second has none to
    // belong to.
    EXPECT_EQ(SaveManager::Data().coins, 307);
    EXPECT_EQ(outcomes.back(), RedeemOutcome::Success);
    EXPECT_FALSE(GiftCodeService::TimedOut());
    EXPECT_TRUE(Logged("[Redeem] result without a request, ignored"));
    Advance(120000);
    // The two are TimedOut and Success; waiting twice the limit again adds no third.
    EXPECT_EQ(outcomes.size(), 2u) << "the cancelled time-out never fires";
}

TEST_F(GiftCode, ADuplicateDeliveryDuringTheNextRequestIsRefusedByTheLedger) {
    const std::string first = Result(true, "tx-dup", "{\"coin\":5}");
    ASSERT_TRUE(GiftCodeService::Redeem("A"));
    Answer(first);
    ASSERT_TRUE(GiftCodeService::Redeem("B"));
    // With no code or id in it, the copy passes for the answer to B and closes that request. The
    // ledger is the last guard: it knows tx-dup, so the coins stay at 300 + 5.
    Answer(first);
    EXPECT_EQ(LastToast(), "You have already used this gift code");
    EXPECT_EQ(SaveManager::Data().coins, 305);
}

TEST_F(GiftCode, AResultForAPreviousAccountIsNotGranted) {
    ASSERT_TRUE(GiftCodeService::Redeem("CODE"));
    // The account changes while the request is open. The answer belongs to the account that asked,
    // so it closes the request without coins, toast or outcome for the new one.
    SdkAccount::SetReady("u2", "Other");
    const size_t toasts = root.toasts.size();
    Answer(Result(true, "tx", "{\"coin\":5}"));
    EXPECT_TRUE(Logged("[Redeem] result for a previous account, not granted"));
    EXPECT_EQ(root.toasts.size(), toasts);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(GiftCodeService::Busy());
    EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins);
}

TEST_F(GiftCode, ReplayGrantsOwnReceiptsDropsGrantedOnesAndLeavesOthers) {
    SaveData& d = SaveManager::Data();
    d.grantedTransactions = {"done"};
    // Each receipt takes a different path. The first belongs to the signed-in u1 and is granted,
    // 300 + 11 = 311. The second belongs to u2 and waits for that account. The third is already in
    // the ledger, so it is removed without its 17 coins. The fourth has no usable reward and is
    // kept.
    d.pendingRedeems = {{"mine", "u1", "{\"coin\":11}", 1},
                        {"theirs", "u2", "{\"coin\":13}", 2},
                        {"done", "u1", "{\"coin\":17}", 3},
                        {"broken", "u1", "{\"nothing\":1}", 4}};
    std::vector<std::string> reasons;
    SaveManager::Saved.Add([&](const std::string& r) { reasons.push_back(r); });
    GiftCodeService::ReplayPendingReceipts();
    EXPECT_EQ(d.coins, 311);
    ASSERT_EQ(d.pendingRedeems.size(), 2u);
    // Compared as a whole: another account's receipt must come through a replay unchanged.
    EXPECT_EQ(d.pendingRedeems[0], (PendingRedeem{"theirs", "u2", "{\"coin\":13}", 2}));
    EXPECT_EQ(d.pendingRedeems[1].transactionKey, "broken");
    EXPECT_EQ(d.grantedTransactions, (std::vector<std::string>{"done", "mine"}));
    EXPECT_EQ(reasons, (std::vector<std::string>{"redeem", "redeem_receipt_done"}));
    EXPECT_TRUE(Logged("[Redeem] replayed receipt granted=True"));
    // A replay works silently, since the player has not just entered a code.
    EXPECT_TRUE(root.toasts.empty());
}

TEST_F(GiftCode, RedeemStateIsLoggedAndOtherEventsIgnored) {
    RaiseFromHost("RedeemStateChanged", "{\"state\":\"REQUESTING\"}");
    // An event of another kind must not be taken for a result, even though it carries an ok field.
    RaiseFromHost("SdkLog", "{\"ok\":true}");
    Frame();
    EXPECT_TRUE(Logged("[Redeem] state REQUESTING"));
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(GiftCode, AColdStartForgetsTheRequest) {
    ASSERT_TRUE(GiftCodeService::Redeem("CODE"));
    GiftCodeService::ResetForColdStart();
    EXPECT_FALSE(GiftCodeService::Busy());
    // Goes past the time-out to show that the reset cancelled it as well as the request.
    Advance(120000);
    EXPECT_TRUE(outcomes.empty());
    // With the request forgotten, the answer has nothing to belong to and grants nothing.
    Answer(Result(true, "tx", "{\"coin\":5}"));
    EXPECT_EQ(SaveManager::Data().coins, SaveData::StartCoins);
}

}  // namespace
}  // namespace lumo::test
