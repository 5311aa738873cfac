/*
 * Redeems gift codes against a fixed catalog and remembers the results in three maps, read from
 * one JSON file at construction and rewritten after each new grant. A redemption passes a ladder
 * of checks whose order decides which error is answered, then changes the three maps together and
 * answers success only once the file is written. Codes enter the maps in upper case, so a lookup
 * there needs the upper-case form too.
 */
#include "platform/desktop/GiftCodeServer.h"

#include <nlohmann/json.hpp>

#include "platform/desktop/HostFiles.h"
#include "shared/Log.h"
#include "shared/Utf8.h"

namespace lumo::DesktopSdk {
namespace {

using nlohmann::json;

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

GiftCodeServer::Answer Rejected(std::string code, std::string message) {
    GiftCodeServer::Answer a;
    a.errorCode = std::move(code);
    a.message = std::move(message);
    return a;
}

}  // namespace

GiftCodeServer::GiftCodeServer(std::vector<CatalogCode> c, std::string file) : catalog(std::move(c)), stateFile(std::move(file)) {
    Load();
}

void GiftCodeServer::Load() {
    const auto text = HostFiles::Read(stateFile);
    if (!text) return;
    try {
        const json root = json::parse(*text);
        used = root.at("used").get<std::map<std::string, int>>();
        byAccount = root.at("byAccount").get<std::map<std::string, std::set<std::string>>>();
        for (const auto& [key, v] : root.at("issued").items())
            issued[key] = {v.at("code").get<std::string>(), v.at("userId").get<std::string>()};
    } catch (const json::exception& e) {
        Log::Error(std::string("[TarvoSDK] desktop redeem state unreadable, starting empty: ") + e.what());
        // An exception can come after some maps are already filled, so all three are cleared and
        // no half-read state remains.
        used.clear();
        byAccount.clear();
        issued.clear();
    }
}

bool GiftCodeServer::Store() const {
    json root = {{"used", used}, {"byAccount", byAccount}, {"issued", json::object()}};
    for (const auto& [key, i] : issued) root["issued"][key] = {{"code", i.code}, {"userId", i.userId}};
    return HostFiles::Write(stateFile, root.dump());
}

std::map<std::string, GiftCodeServer::Issued> GiftCodeServer::ReadIssued(const std::string& file) {
    GiftCodeServer server({}, file);
    return server.issued;
}

GiftCodeServer::Answer GiftCodeServer::Redeem(const std::string& userId, const std::string& input, int64_t nowUnixMs,
                                              const std::string& keySuffix) {
    if (input.empty()) return Rejected("EMPTY_INPUT", "code is empty");
    if (Utf8::Utf16Length(input) > MaxCodeUnits) return Rejected("EMPTY_INPUT", "code too long");
    const std::string code = Upper(input);
    const CatalogCode* entry = nullptr;
    // There is no break, so of two catalog entries that differ only in case the last one wins.
    for (const CatalogCode& c : catalog)
        if (Upper(c.code) == code) entry = &c;
    if (!entry) return Rejected("REDEEM_INVALID_CODE", "code not found");
    // Repeats are answered before the ended, rejected, expired and used-up checks, so an account
    // gets its grant back even after the code has closed. The reward text is the catalog's present
    // one.
    if (byAccount[userId].count(code)) {
        for (const auto& [key, grant] : issued) {
            if (grant.code != code || grant.userId != userId) continue;
            Answer a;
            a.ok = true;
            a.transactionKey = key;
            a.rewardJson = entry->rewardJson;
            a.alreadyRedeemed = true;
            return a;
        }
    }
    if (entry->ended) return Rejected("ACTIVITY_UNAVAILABLE", "the event of this code is closed");
    if (!entry->rejectMessage.empty()) return Rejected("SERVER_REJECTED", entry->rejectMessage);
    if (entry->expiresAtUnixMs > 0 && nowUnixMs >= entry->expiresAtUnixMs)
        return Rejected("SERVER_REJECTED", "This code has expired");
    // Reached only when the account has the code but no issued key matches it.
    if (byAccount[userId].count(code)) return Rejected("SERVER_REJECTED", "You have reached the limit for this code");
    // With uses 1, the first grant raises the count to 1 and the next account is refused here.
    if (used[code] >= entry->uses) return Rejected("SERVER_REJECTED", "Code usage limit reached");
    // Grants are only added, apart from the rollback below, so with two issued the next key starts
    // with TX-3.
    const std::string newKey = "TX-" + std::to_string(issued.size() + 1) + "-" + keySuffix;
    ++used[code];
    byAccount[userId].insert(code);
    issued[newKey] = {code, userId};
    if (!Store()) {
        // All three changes are undone so that memory agrees with the refusal and the code can be
        // tried again.
        --used[code];
        byAccount[userId].erase(code);
        issued.erase(newKey);
        return Rejected("REDEEM_BUSY", "server storage unavailable");
    }
    Answer a;
    a.ok = true;
    a.transactionKey = newKey;
    a.rewardJson = entry->rewardJson;
    return a;
}

}  // namespace lumo::DesktopSdk
