#include "progress/SaveManager.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

#include "battle/Balance.h"
#include "shared/Log.h"
#include "shared/Storage.h"

namespace lumo::SaveManager {

Event<const std::string&> Saved;
Event<> Replaced;

namespace {

using nlohmann::ordered_json;

std::optional<SaveData>& Current() {
    static std::optional<SaveData> data;
    return data;
}

// True while the main file on disk could not be read: it must not become the backup, or a crash
// before the new main file is in place would leave no good file at all.
bool& MainDamaged() {
    static bool damaged = false;
    return damaged;
}

void WrongType(const std::string& key) {
    Log::Warning("[Save] field '" + key + "' has the wrong type, kept the new-record value");
}

// A present, non-null value, or nothing: a missing key keeps the new-record value.
const ordered_json* FieldOf(const ordered_json& obj, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<int64_t> AsInt64(const ordered_json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    return std::nullopt;
}

std::optional<int> AsInt(const ordered_json& v) {
    const auto n = AsInt64(v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*n);
}

void ReadInt(const ordered_json& obj, const char* key, int& out) {
    const ordered_json* v = FieldOf(obj, key);
    if (!v) return;
    if (const auto n = AsInt(*v)) out = *n;
    else WrongType(key);
}

void ReadInt64(const ordered_json& obj, const char* key, int64_t& out) {
    const ordered_json* v = FieldOf(obj, key);
    if (!v) return;
    if (const auto n = AsInt64(*v)) out = *n;
    else WrongType(key);
}

void ReadBool(const ordered_json& obj, const char* key, bool& out) {
    const ordered_json* v = FieldOf(obj, key);
    if (!v) return;
    if (v->is_boolean()) out = v->get<bool>();
    else WrongType(key);
}

void ReadString(const ordered_json& obj, const char* key, std::string& out) {
    const ordered_json* v = FieldOf(obj, key);
    if (!v) return;
    if (v->is_string()) out = v->get<std::string>();
    else WrongType(key);
}

// Entries keep their positions (a star count belongs to its level), so a bad entry becomes 0.
void ReadIntList(const ordered_json& obj, const char* key, std::vector<int>& out) {
    const ordered_json* v = FieldOf(obj, key);
    if (!v) return;
    if (!v->is_array()) return WrongType(key);
    std::vector<int> list;
    list.reserve(v->size());
    bool bad = false;
    for (const auto& e : *v) {
        const auto n = AsInt(e);
        bad = bad || !n;
        list.push_back(n.value_or(0));
    }
    if (bad) WrongType(std::string(key) + "[]");
    out = std::move(list);
}

void ReadStringList(const ordered_json& obj, const char* key, std::vector<std::string>& out) {
    const ordered_json* v = FieldOf(obj, key);
    if (!v) return;
    if (!v->is_array()) return WrongType(key);
    std::vector<std::string> list;
    bool bad = false;
    for (const auto& e : *v) {
        if (e.is_string()) list.push_back(e.get<std::string>());
        else bad = true;
    }
    if (bad) WrongType(std::string(key) + "[]");
    out = std::move(list);
}

void ReadPending(const ordered_json& obj, std::vector<PendingRedeem>& out) {
    const ordered_json* v = FieldOf(obj, "pendingRedeems");
    if (!v) return;
    if (!v->is_array()) return WrongType("pendingRedeems");
    std::vector<PendingRedeem> list;
    for (const auto& e : *v) {
        if (!e.is_object()) {
            WrongType("pendingRedeems[]");
            continue;
        }
        PendingRedeem p;
        ReadString(e, "transactionKey", p.transactionKey);
        ReadString(e, "accountId", p.accountId);
        ReadString(e, "rewardJson", p.rewardJson);
        ReadInt64(e, "createdAtUnixMs", p.createdAtUnixMs);
        list.push_back(std::move(p));
    }
    out = std::move(list);
}

std::optional<SaveData> TryRead(const std::string& path) {
    if (!Storage::Exists(path)) return std::nullopt;
    std::string error;
    const auto text = Storage::ReadAll(path, &error);
    if (!text) {
        Log::Warning("[Save] read failed " + path + ": " + error);
        return std::nullopt;
    }
    return FromJson(*text);
}

int64_t NowUnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string PathMain() { return Storage::PathIn(FileName); }
std::string PathTemp() { return PathMain() + ".tmp"; }
std::string PathBackup() { return PathMain() + ".bak"; }

SaveData& Data() {
    if (!Current()) Load();
    return *Current();
}

bool IsLoaded() { return Current().has_value(); }

void Load() {
    std::optional<SaveData> loaded = TryRead(PathMain());
    MainDamaged() = !loaded && Storage::Exists(PathMain());
    if (!loaded) loaded = TryRead(PathBackup());
    if (!loaded) loaded.emplace();
    if (Current()) *Current() = std::move(*loaded);
    else Current() = std::move(loaded);
    Migrate(*Current());
    Replaced();
}

bool Save(const std::string& reason) {
    if (!Current()) return false;
    SaveData& d = *Current();
    d.updatedAtUnixMs = NowUnixMs();
    auto& keys = d.grantedTransactions;
    if (keys.size() > static_cast<size_t>(MaxTransactionKeys))
        keys.erase(keys.begin(), keys.end() - MaxTransactionKeys);
    std::string error;
    const std::string text = ToJson(d);
    const bool written = MainDamaged() ? Storage::Replace(PathMain(), PathTemp(), text, &error)
                                       : Storage::ReplaceWithBackup(PathMain(), PathTemp(), PathBackup(), text, &error);
    if (!written) {
        Log::Error("[Save] write failed: " + error);
        return false;
    }
    MainDamaged() = false;
    Saved(reason);
    return true;
}

void ReplaceAll(SaveData next, const std::string& reason, bool write) {
    Migrate(next);
    if (Current()) *Current() = std::move(next);
    else Current() = std::move(next);
    if (write) Save(reason);
    Replaced();
}

void ResetLocal() {
    SaveData fresh;
    fresh.pendingRedeems = Data().pendingRedeems;
    ReplaceAll(std::move(fresh), "logout_reset", true);
}

void RecordWin(int level, int stars) {
    if (level < 1 || level > Balance::Levels) {
        Log::Warning("[Save] win of level " + std::to_string(level) + " ignored: not a campaign level");
        return;
    }
    SaveData& d = Data();
    if (d.stars.size() < static_cast<size_t>(level)) d.stars.resize(static_cast<size_t>(level), 0);
    if (d.stars[static_cast<size_t>(level - 1)] < stars) d.stars[static_cast<size_t>(level - 1)] = stars;
    if (level >= d.level) d.level = std::min(level + 1, Balance::Levels + 1);
}

std::string ToJson() { return ToJson(Data()); }

std::string ToJson(const SaveData& d) {
    ordered_json j = ordered_json::object();
    j["version"] = d.version;
    j["updatedAtUnixMs"] = d.updatedAtUnixMs;
    j["coins"] = d.coins;
    j["items"] = d.items;
    j["upgrades"] = d.upgrades;
    j["level"] = d.level;
    j["stars"] = d.stars;
    j["runsPlayed"] = d.runsPlayed;
    j["endlessBest"] = d.endlessBest;
    j["sound"] = d.sound;
    j["music"] = d.music;
    j["grantedTransactions"] = d.grantedTransactions;
    ordered_json pending = ordered_json::array();
    for (const PendingRedeem& p : d.pendingRedeems) {
        ordered_json e = ordered_json::object();
        e["transactionKey"] = p.transactionKey;
        e["accountId"] = p.accountId;
        e["rewardJson"] = p.rewardJson;
        e["createdAtUnixMs"] = p.createdAtUnixMs;
        pending.push_back(std::move(e));
    }
    j["pendingRedeems"] = std::move(pending);
    // Strings from the server may hold malformed UTF-8; writing must not fail because of them.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::optional<SaveData> FromJson(std::string_view text) {
    if (text.empty()) return std::nullopt;
    try {
        const ordered_json j = ordered_json::parse(text);
        if (!j.is_object()) {
            Log::Warning(std::string("[Save] parse failed: expected an object, found ") + j.type_name());
            return std::nullopt;
        }
        SaveData d;
        ReadInt(j, "version", d.version);
        ReadInt64(j, "updatedAtUnixMs", d.updatedAtUnixMs);
        ReadInt(j, "coins", d.coins);
        ReadIntList(j, "items", d.items);
        ReadIntList(j, "upgrades", d.upgrades);
        ReadInt(j, "level", d.level);
        ReadIntList(j, "stars", d.stars);
        ReadInt(j, "runsPlayed", d.runsPlayed);
        ReadInt(j, "endlessBest", d.endlessBest);
        ReadBool(j, "sound", d.sound);
        ReadBool(j, "music", d.music);
        ReadStringList(j, "grantedTransactions", d.grantedTransactions);
        ReadPending(j, d.pendingRedeems);
        Migrate(d);
        return d;
    } catch (const std::exception& e) {
        Log::Warning(std::string("[Save] parse failed: ") + e.what());
        return std::nullopt;
    }
}

bool IsTransactionGranted(const std::string& key) {
    if (key.empty()) return false;
    const auto& keys = Data().grantedTransactions;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void MarkTransactionGranted(const std::string& key) {
    if (key.empty() || IsTransactionGranted(key)) return;
    Data().grantedTransactions.push_back(key);
}

void Migrate(SaveData& d) {
    if (d.items.size() != SaveData::StartItems.size()) {
        std::vector<int> items(SaveData::StartItems.begin(), SaveData::StartItems.end());
        std::copy_n(d.items.begin(), std::min(items.size(), d.items.size()), items.begin());
        d.items = std::move(items);
    }
    if (d.upgrades.size() != static_cast<size_t>(Balance::UpgradeCount)) {
        std::vector<int> upgrades(Balance::UpgradeCount, 0);
        std::copy_n(d.upgrades.begin(), std::min(upgrades.size(), d.upgrades.size()), upgrades.begin());
        d.upgrades = std::move(upgrades);
    }
    for (int& n : d.items) n = std::max(n, 0);
    for (int& u : d.upgrades) u = std::clamp(u, 0, Balance::UpgradeMax);
    d.coins = std::max(d.coins, 0);
    if (d.level <= 0) d.level = 1;
    d.version = SaveData::CurrentVersion;
}

void ResetForTests() {
    Current().reset();
    MainDamaged() = false;
    Saved.Clear();
    Replaced.Clear();
}

}  // namespace lumo::SaveManager
