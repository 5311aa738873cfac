/*
 * Turns saves of local progress into upload requests to the host, and moves the save record to and
 * from snapshot texts. A save reaches OnSaved, which passes it to Request; that goes to the bridge
 * when an account is ready, or is remembered during start-up until FlushPending. In the other
 * direction ReadSnapshot checks and migrates a text before ApplySnapshot replaces the local
 * record. The applying flag keeps that replacement from being requested as a new upload.
 */
#include "platform/CloudSave.h"

#include <algorithm>
#include <iterator>

#include "platform/SdkAccount.h"
#include "platform/SdkBootstrap.h"
#include "platform/TarvoSdkBridge.h"
#include "progress/MiniJson.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"

namespace lumo::TarvoSDK::CloudSave {
namespace {

struct State {
    std::optional<std::string> pendingReason;
    bool applying = false;
    std::optional<Event<const std::string&>::Token> savedToken;
};

State& S() {
    static State s;
    return s;
}

bool IsImmediate(const std::string& reason) {
    return std::find(std::begin(ImmediateReasons), std::end(ImmediateReasons), reason) != std::end(ImmediateReasons);
}

// The snapshot's record, or nothing for an object without keys (no snapshot at all).
std::optional<SaveData> ReadSnapshot(const std::string& json) {
    // Checked before parsing: a huge text would hold the main thread for seconds.
    if (json.size() > SaveManager::MaxFileBytes)
        throw FormatError("cloud snapshot is " + std::to_string(json.size()) + " bytes, over the " +
                          std::to_string(SaveManager::MaxFileBytes) + " a snapshot may hold");
    const JsonValue root = MiniJson::Parse(json);
    if (!root.IsMap()) throw FormatError("cloud snapshot is not a JSON object");
    const JsonMap& map = root.AsMap();
    // Only {} counts as no snapshot; {"save":{}} goes on to the next check and throws for its
    // missing schemaVersion.
    if (map.empty()) return std::nullopt;
    const JsonValue* version = map.Find("schemaVersion");
    if (!version || !version->IsInt()) throw FormatError("cloud snapshot has no schemaVersion");
    if (version->AsInt() != SchemaVersion)
        throw FormatError("unsupported cloud schemaVersion " + std::to_string(version->AsInt()));
    const JsonValue* save = map.Find("save");
    if (!save || !save->IsMap()) throw FormatError("cloud snapshot has no save object");
    // Read as a record, {} would be a new one: a fresh start in place of the player's progress.
    if (save->AsMap().empty()) throw FormatError("cloud snapshot has an empty save object");
    // The save object is turned back into text because SaveManager::FromJson reads text; only this
    // inner part is passed, without the schemaVersion around it.
    std::optional<SaveData> record = SaveManager::FromJson(MiniJson::Serialize(*save));
    if (!record) throw FormatError("cloud snapshot could not be read");
    SaveManager::Migrate(*record);
    return record;
}

}  // namespace

void Install() {
    State& s = S();
    // The old token goes first, so a repeated call still leaves one handler and a save is not
    // requested twice.
    if (s.savedToken) SaveManager::Saved.Remove(*s.savedToken);
    s.savedToken = SaveManager::Saved.Add([](const std::string& reason) { OnSaved(reason); });
}

void OnSaved(const std::string& reason) {
    if (!S().applying) Request(reason, IsImmediate(reason));
}

// While the SDK starts one reason is kept: an immediate one replaces it, another only fills an
// empty slot. So "coins", "redeem", "coins" in turn leave "redeem". With no account ready and no
// start under way, the request is dropped.
void Request(const std::string& reason, bool immediate) {
    State& s = S();
    if (SdkAccount::IsReady()) {
        if (immediate) TarvoSdkBridge::SaveCloudNow(reason);
        else TarvoSdkBridge::MarkCloudDirty(reason);
    } else if (SdkBootstrap::IsStarting() && (immediate || !s.pendingReason)) {
        s.pendingReason = reason;
    }
}

void FlushPending() {
    State& s = S();
    if (!s.pendingReason) return;
    // Copied and cleared before the call, since Request may store a reason again while the SDK is
    // still starting.
    const std::string reason = *s.pendingReason;
    s.pendingReason.reset();
    Request(reason, true);
}

void Reset() { S().pendingReason.reset(); }

std::string BuildSnapshot() {
    if (!SdkAccount::IsReady() && !SdkBootstrap::IsStarting()) {
        const std::string why = "no account is signed in";
        Log::Warning("[Cloud] no snapshot is built: " + why);
        throw FormatError("no snapshot is built: " + why);
    }
    return Wrap(SaveManager::ToJson());
}

std::string Wrap(std::string_view saveJson) {
    return "{\"schemaVersion\":" + std::to_string(SchemaVersion) + ",\"save\":" + std::string(saveJson) + "}";
}

std::string MigrateSnapshot(const std::string& json) {
    // The read serves as a check: its migrated record is discarded, and a text that passes goes
    // back unchanged. {} becomes the snapshot of a new record.
    if (!ReadSnapshot(json)) return Wrap(SaveManager::ToJson(SaveData()));
    return json;
}

bool HasPersistableData(const std::string& json) {
    const std::optional<SaveData> record = ReadSnapshot(json);
    return record && record->HasProgressFor(SdkAccount::UserId());
}

namespace {

// The snapshot's record, or a FormatError that is also logged: a refused snapshot leaves the
// local record as it is, and one without any progress never replaces a local record with some.
SaveData ReadForApply(const std::string& json) {
    try {
        std::optional<SaveData> record = ReadSnapshot(json);
        if (!record) throw FormatError("cloud snapshot has no save object");
        const std::string& account = SdkAccount::UserId();
        if (!record->HasProgressFor(account) && SaveManager::Data().HasProgressFor(account))
            throw FormatError("cloud snapshot holds no progress; the local record, which has some, is kept");
        return std::move(*record);
    } catch (const FormatError& e) {
        Log::Warning(std::string("[Cloud] snapshot refused: ") + e.what());
        throw;
    }
}

}  // namespace

void ApplySnapshot(const std::string& json) {
    std::optional<SaveData> record = ReadForApply(json);
    // A local receipt missing from the snapshot may be a reward still owed, so it is carried over
    // before ReplaceAll overwrites the record. Local keys A and B against a remote B add only A;
    // the remote copy of B stays.
    for (const PendingRedeem& local : SaveManager::Data().pendingRedeems) {
        const auto& remote = record->pendingRedeems;
        const bool known = std::any_of(remote.begin(), remote.end(), [&](const PendingRedeem& r) {
            return r.transactionKey == local.transactionKey;
        });
        if (!known) record->pendingRedeems.push_back(local);
    }
    // The destructor lowers the flag even when ReplaceAll throws; left raised, OnSaved would
    // ignore later saves.
    struct Applying {
        Applying() { S().applying = true; }
        ~Applying() { S().applying = false; }
    } applying;
    SaveManager::ReplaceAll(std::move(*record), "cloud_apply", true);
    Log::Info("[Cloud] snapshot applied, bytes=" + std::to_string(json.size()));
}

const std::optional<std::string>& PendingReason() { return S().pendingReason; }
bool Applying() { return S().applying; }

void Stop() {
    State& s = S();
    // Removed before the state is cleared, because the token is lost with it.
    if (s.savedToken) SaveManager::Saved.Remove(*s.savedToken);
    s = State();
}

}  // namespace lumo::TarvoSDK::CloudSave
