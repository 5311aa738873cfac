/*
 * Covers how the local save record and its cloud copy stay in step. A local save leaves through
 * SaveManager and CloudSave to FakeHost as markCloudDirty or saveCloudNow, and a cloud snapshot
 * comes back through ApplySnapshot, which checks it before replacing the local record. The outcome
 * depends on the account state: uploads and snapshot building need a start in progress or a
 * signed-in account. Tests reach those states with StartSignedIn, or step by step through Install,
 * Begin, the settings answer, the BootstrapReady event and a frame.
 */
#include <gtest/gtest.h>

#include "PlatformFixture.h"

namespace lumo::test {
namespace {

class Cloud : public PlatformTest {
protected:
    // The base fixture is set up first, so the record is loaded in the environment it prepares.
    void SetUp() override {
        PlatformTest::SetUp();
        SaveManager::Load();
    }
    static std::string SnapshotOf(const SaveData& d) { return CloudSave::Wrap(SaveManager::ToJson(d)); }
};

// An empty object is what migration turns into a full default record, here 300 coins at level 1. A
// snapshot that is already valid comes back byte for byte.
TEST_F(Cloud, MigratingAnEmptyObjectGivesANewRecordsEnvelope) {
    const std::string fresh = CloudSave::MigrateSnapshot("{}");
    EXPECT_EQ(fresh, "{\"schemaVersion\":1,\"save\":" + SaveManager::ToJson(SaveData()) + "}");
    EXPECT_NE(fresh.find("\"coins\":300"), std::string::npos);
    EXPECT_NE(fresh.find("\"level\":1"), std::string::npos);
    const std::string valid = SnapshotOf(SaveData());
    EXPECT_EQ(CloudSave::MigrateSnapshot(valid), valid) << "valid snapshots are not rewritten";
}

TEST_F(Cloud, PersistableDataIsRealProgress) {
    EXPECT_FALSE(CloudSave::HasPersistableData("{}"));
    // A default record holds 300 coins and still counts as no progress, so a check for non-zero
    // coins would not do. One star on one level is enough.
    EXPECT_FALSE(CloudSave::HasPersistableData(SnapshotOf(SaveData())));
    SaveData won;
    won.stars = {1};
    EXPECT_TRUE(CloudSave::HasPersistableData(SnapshotOf(won)));
}

struct BadSnapshot {
    std::string text;
    std::string message;
};

TEST_F(Cloud, MalformedSnapshotsAreRejectedInOrderAndChangeNothing) {
    const std::string save = SaveManager::ToJson(SaveData());
    // The checks run in a fixed order: JSON object, schemaVersion, supported version, save object.
    // That is why version 2 without a save reports the version. schemaVersion must be an integer,
    // so 1.0 and "1" are treated as if it were absent.
    const BadSnapshot cases[] = {
        {"[1]", "cloud snapshot is not a JSON object"},
        {"{\"save\":" + save + "}", "cloud snapshot has no schemaVersion"},
        {"{\"schemaVersion\":1.0,\"save\":" + save + "}", "cloud snapshot has no schemaVersion"},
        {"{\"schemaVersion\":\"1\",\"save\":" + save + "}", "cloud snapshot has no schemaVersion"},
        {"{\"schemaVersion\":2,\"save\":" + save + "}", "unsupported cloud schemaVersion 2"},
        {"{\"schemaVersion\":2}", "unsupported cloud schemaVersion 2"},
        {"{\"schemaVersion\":1}", "cloud snapshot has no save object"},
        {"{\"schemaVersion\":1,\"save\":[]}", "cloud snapshot has no save object"},
    };
    // Differs from the default 300, so both an applied snapshot and a reset to defaults would show
    // up at the end.
    SaveManager::Data().coins = 1234;
    for (const BadSnapshot& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text goes through all three entry points, which must agree on the message.
        for (const auto& op : std::vector<std::function<void()>>{
                 [&] { CloudSave::ApplySnapshot(c.text); }, [&] { CloudSave::MigrateSnapshot(c.text); },
                 [&] { CloudSave::HasPersistableData(c.text); }}) {
            try {
                op();
                ADD_FAILURE() << "accepted";
            } catch (const FormatError& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
    }
    // Truncated JSON fails in the reader before the envelope checks, so just the exception type is
    // compared.
    EXPECT_THROW(CloudSave::ApplySnapshot("{\"schemaVersion\":"), FormatError) << "reader errors pass through";
    EXPECT_EQ(SaveManager::Data().coins, 1234);
}

// Snapshots that would leave the player with less than the local record: each is refused with a
// log line, and the local record, in memory and on disk, stays as it was.
struct RefusedSnapshot {
    // Becomes part of the generated test name, where GoogleTest accepts only unique names made of
    // letters, digits and underscores.
    const char* name;
    std::string text;
    // Compared as a prefix, so a case can leave out the variable end of a message, as the size
    // limit case does.
    std::string message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct.
void PrintTo(const RefusedSnapshot& c, std::ostream* os) { *os << c.name; }

class CloudRefuses : public Cloud, public ::testing::WithParamInterface<RefusedSnapshot> {};

TEST_P(CloudRefuses, AndKeepsTheLocalRecord) {
    StartSignedIn();
    SaveManager::Data().coins = 1234;
    SaveManager::Data().stars = {3, 2};
    // Puts the local record on disk before the snapshot arrives, so the check after Stop has a
    // file to compare with.
    ASSERT_TRUE(SaveManager::Save("level_win"));
    const std::string before = SaveManager::ToJson();
    try {
        CloudSave::ApplySnapshot(GetParam().text);
        ADD_FAILURE() << "applied";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, GetParam().message.size()), GetParam().message);
    }
    EXPECT_EQ(SaveManager::ToJson(), before);
    EXPECT_TRUE(LoggedStarting("[Cloud] snapshot refused: " + GetParam().message));
    // Drops the record held in memory, so the next Data() call shows what the file contains.
    SaveManager::Stop();
    EXPECT_EQ(SaveManager::Data().coins, 1234) << "the file was not written over";
}

const std::string FreshSave = SaveManager::ToJson(SaveData());

// Two kinds of refusal are covered: envelopes that are broken or too large, and valid ones without
// progress. Migrating "{}" yields a valid envelope, yet applying it is refused because it holds
// just the defaults. The oversized text pads one field with MaxFileBytes characters, so together
// with its wrapper it is over the limit whatever that constant is.
INSTANTIATE_TEST_SUITE_P(
    Apply, CloudRefuses,
    ::testing::Values(
        RefusedSnapshot{"EmptySaveObject", R"({"schemaVersion":1,"save":{}})", "cloud snapshot has an empty save object"},
        RefusedSnapshot{"NoSave", R"({"schemaVersion":1})", "cloud snapshot has no save object"},
        RefusedSnapshot{"EmptyObject", "{}", "cloud snapshot has no save object"},
        RefusedSnapshot{"TheMigratedEmptyObject", CloudSave::MigrateSnapshot("{}"),
                        "cloud snapshot holds no progress"},
        RefusedSnapshot{"AFreshRecord", "{\"schemaVersion\":1,\"save\":" + FreshSave + "}",
                        "cloud snapshot holds no progress"},
        RefusedSnapshot{"OnlyAnotherAccountsReceipt",
                        R"({"schemaVersion":1,"save":{"pendingRedeems":[{"transactionKey":"k","accountId":"u9","rewardJson":"{}"}]}})",
                        "cloud snapshot holds no progress"},
        RefusedSnapshot{"PastTheSizeLimit",
                        R"({"schemaVersion":1,"save":{"coins":5,"x":")" + std::string(SaveManager::MaxFileBytes, 'x') + "\"}}",
                        "cloud snapshot is "}),
    [](const auto& info) { return std::string(info.param.name); });

// Receipts belong to the account that earned them: another account's receipt is no progress.
TEST_F(Cloud, OnlyTheSignedInAccountsReceiptsAreProgress) {
    StartSignedIn("u1");
    struct Case {
        std::string accountId;
        bool progress;
    };
    // A receipt without an owner is not credited to the signed-in account either.
    const Case cases[] = {{"u1", true}, {"u2", false}, {"", false}};
    for (const Case& c : cases) {
        SaveData d;
        d.pendingRedeems = {{"k", c.accountId, "{\"coin\":5}", 1}};
        // This check takes the account from the current sign-in, the next one is told it
        // explicitly; both must give the same answer.
        EXPECT_EQ(CloudSave::HasPersistableData(SnapshotOf(d)), c.progress) << c.accountId;
        EXPECT_EQ(d.HasProgressFor("u1"), c.progress) << c.accountId;
    }
}

// A snapshot is built only for an account: signed in, or signing in (the host's first sync).
// One asked for in between (a host's upload that outlived a sign-out) would carry the next
// start's fresh record.
TEST_F(Cloud, NoSnapshotIsBuiltWhileNoAccountIsReady) {
    SaveManager::Data().coins = 777;
    SdkBootstrap::Install(root);
    // Installed but not begun: there is neither an account nor a start in progress, so building
    // throws even though a record with 777 coins is loaded.
    EXPECT_THROW(CloudSave::BuildSnapshot(), FormatError);
    EXPECT_TRUE(LoggedStarting("[Cloud] no snapshot is built: no account is signed in"));
    SdkBootstrap::Begin();
    root.Answer(true, "{}");
    ASSERT_TRUE(SdkBootstrap::IsStarting());
    EXPECT_NE(CloudSave::BuildSnapshot().find("\"coins\":777"), std::string::npos);
    // The event waits for the frame below. Until then the start is still in progress, and
    // afterwards the account is ready; building is allowed in both states.
    RaiseFromHost("BootstrapReady", "{\"userId\":\"u1\"}");
    Frame();
    ASSERT_TRUE(SdkAccount::IsReady());
    EXPECT_NE(CloudSave::BuildSnapshot().find("\"coins\":777"), std::string::npos);
    SdkAccount::Clear();
    EXPECT_THROW(CloudSave::BuildSnapshot(), FormatError);
}

TEST_F(Cloud, ApplyingReplacesProgressCarriesLocalReceiptsAndIsNotEchoed) {
    StartSignedIn();
    SaveData& local = SaveManager::Data();
    local.coins = 10;
    local.pendingRedeems = {{"a", "u1", "{}", 1}, {"b", "u1", "{}", 2}};
    SaveManager::Save("test");
    // Taken after the local save, which makes an upload call of its own. Only calls caused by
    // applying the snapshot can change the sum.
    const size_t uploadsBefore = FakeHost::CallsNamed("markCloudDirty").size() + FakeHost::CallsNamed("saveCloudNow").size();

    SaveData remote;
    remote.coins = 4242;
    remote.level = 9;
    remote.grantedTransactions = {"b"};
    // Overlaps the local receipts on purpose: b is on both sides, a is local only, and c belongs
    // to another account.
    remote.pendingRedeems = {{"b", "u1", "{}", 2}, {"c", "u2", "{}", 3}};
    int replaced = 0;
    SaveManager::Replaced.Add([&] { ++replaced; });
    const std::string text = SnapshotOf(remote);
    CloudSave::ApplySnapshot(text);

    EXPECT_EQ(replaced, 1);
    const SaveData& now = SaveManager::Data();
    EXPECT_EQ(now.coins, 4242);
    EXPECT_EQ(now.level, 9);
    // The remote receipts come first in their own order, b then c, and the local ones the remote
    // record does not know follow. Local b is already known, so just a is added, giving three. c
    // is kept although it belongs to u2.
    ASSERT_EQ(now.pendingRedeems.size(), 3u);
    EXPECT_EQ(now.pendingRedeems[0].transactionKey, "b");
    EXPECT_EQ(now.pendingRedeems[1].transactionKey, "c");
    EXPECT_EQ(now.pendingRedeems[2].transactionKey, "a");
    EXPECT_FALSE(CloudSave::Applying());
    // Replacing the record also writes it to disk, but that write must not send the cloud its own
    // data back.
    EXPECT_EQ(FakeHost::CallsNamed("markCloudDirty").size() + FakeHost::CallsNamed("saveCloudNow").size(), uploadsBefore);
    EXPECT_TRUE(Logged("[Cloud] snapshot applied, bytes=" + std::to_string(text.size())));
    // Written to disk, so a restart keeps the applied record.
    SaveManager::Stop();
    EXPECT_EQ(SaveManager::Data().coins, 4242);
}

TEST_F(Cloud, ApplyingClearsTheFlagWhenTheReplacementFails) {
    SaveManager::Replaced.Add([] { throw std::runtime_error("listener broke"); });
    EXPECT_THROW(CloudSave::ApplySnapshot(SnapshotOf(SaveData())), std::runtime_error);
    // The listener's exception passes through to the caller, so the flag has to be cleared on that
    // way out as well as after a normal return.
    EXPECT_FALSE(CloudSave::Applying());
}

TEST_F(Cloud, OnlyRedeemUploadsAtOnce) {
    StartSignedIn();
    // "redeem_receipt" shares its beginning with "redeem" but is merely marked dirty, so the
    // immediate upload depends on the whole reason, not on a prefix.
    for (const char* reason : {"level_win", "redeem", "upgrade", "redeem_receipt"}) SaveManager::Save(reason);
    EXPECT_EQ(FakeHost::CallsNamed("markCloudDirty"),
              (std::vector<std::string>{"markCloudDirty(level_win)", "markCloudDirty(upgrade)",
                                        "markCloudDirty(redeem_receipt)"}));
    EXPECT_EQ(FakeHost::CallsNamed("saveCloudNow"), (std::vector<std::string>{"saveCloudNow(redeem)"}));
}

struct RememberCase {
    std::vector<std::string> saves;
    std::string flushed;  // "" when nothing is sent
};

// Saves made during the start are held back and sent as one saveCloudNow when the account is
// ready. The first reason is kept unless a later one is immediate: level_win then upgrade sends
// level_win, level_win then redeem sends redeem, and a remembered redeem is not displaced by
// level_win.
TEST_F(Cloud, WhileStartingOneReasonIsRememberedAndAnImmediateOneWins) {
    const RememberCase cases[] = {
        {{"level_win", "redeem"}, "saveCloudNow(redeem)"},
        {{"redeem", "level_win"}, "saveCloudNow(redeem)"},
        {{"level_win", "upgrade"}, "saveCloudNow(level_win)"},
        {{}, ""},
    };
    for (const RememberCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.saves));
        // Returns every service to its state before a start and empties the fake host's call list,
        // so that one case's account, remembered reason or calls cannot leak into the next.
        SdkBootstrap::Stop();
        SdkAccount::Stop();
        CloudSave::Stop();
        TarvoSdkBridge::Stop();
        FakeHost::Reset();
        SdkBootstrap::Install(root);
        // The case without further saves proves the drop: had this reason been remembered, it
        // would be sent once the account is ready.
        SaveManager::Save("before_start");  // neither starting nor running: dropped
        SdkBootstrap::Begin();
        root.Answer(true, "{}");
        for (const std::string& r : c.saves) SaveManager::Save(r);
        EXPECT_TRUE(FakeHost::CallsNamed("saveCloudNow").empty());
        RaiseFromHost("BootstrapReady", "{\"userId\":\"u1\"}");
        Frame();
        const auto sent = FakeHost::CallsNamed("saveCloudNow");
        if (c.flushed.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_EQ(sent, (std::vector<std::string>{c.flushed}));
        }
        EXPECT_TRUE(FakeHost::CallsNamed("markCloudDirty").empty());
        // Sending must also forget the reason, or a later start could send it again.
        EXPECT_FALSE(CloudSave::PendingReason());
    }
}

TEST_F(Cloud, InstallSubscribesOnce) {
    CloudSave::Install();
    CloudSave::Install();
    StartSignedIn();  // installs once more
    SaveManager::Save("level_win");
    // Three installs must leave one subscription; with one for each install, this single save
    // would mark the cloud dirty three times.
    EXPECT_EQ(FakeHost::CallsNamed("markCloudDirty").size(), 1u);
}

}  // namespace
}  // namespace lumo::test
