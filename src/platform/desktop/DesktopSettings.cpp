/*
 * Turns the configuration text into a settings object, starting from the defaults and overwriting
 * what the text supplies. Parse reads the accounts, the plain values and the code catalog, then
 * checks the folder and the latency range. JSON errors leave it as std::runtime_error, so a caller
 * has one kind of failure to handle.
 */
#include "platform/desktop/DesktopSettings.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace lumo::DesktopSdk {
namespace {

using nlohmann::json;

// A missing or null key keeps the default already in out. A value that cannot be converted throws,
// and Parse rewraps the error.
template <typename T>
void Read(const json& j, const char* key, T& out) {
    if (auto it = j.find(key); it != j.end() && !it->is_null()) out = it->get<T>();
}

}  // namespace

DesktopSettings DesktopSettings::Parse(const std::string& configJson) {
    DesktopSettings s;
    try {
        const json root = json::parse(configJson);
        if (!root.is_object()) throw std::runtime_error("the configuration is not a JSON object");
        // Accepts the settings nested or at the top: {"desktopHost":{"seed":7}} and {"seed":7}
        // both give seed 7.
        const json& host = root.contains("desktopHost") ? root.at("desktopHost") : root;
        if (auto it = host.find("accounts"); it != host.end()) {
            // A given list replaces the default account. It may not be empty, because the host
            // takes its account index modulo the list's size.
            s.accounts.clear();
            for (const json& a : *it) s.accounts.push_back({a.at("userId").get<std::string>(), a.value("displayName", "")});
            if (s.accounts.empty()) throw std::runtime_error("no accounts");
        }
        Read(host, "bootstrapDelayMs", s.bootstrapDelayMs);
        Read(host, "builtinUi", s.builtinUi);
        Read(host, "redeemLatencyMinMs", s.redeemLatencyMinMs);
        Read(host, "redeemLatencyMaxMs", s.redeemLatencyMaxMs);
        Read(host, "redeemNetworkErrorRate", s.redeemNetworkErrorRate);
        Read(host, "redeemLostRate", s.redeemLostRate);
        Read(host, "redeemDuplicateRate", s.redeemDuplicateRate);
        Read(host, "signOutFailRate", s.signOutFailRate);
        Read(host, "cloudUploadDelayMs", s.cloudUploadDelayMs);
        Read(host, "seed", s.seed);
        Read(host, "folder", s.folder);
        if (auto it = host.find("codes"); it != host.end()) {
            for (const auto& [code, entry] : it->items()) {
                CatalogCode c;
                c.code = code;
                const json& rewards = entry.at("rewards");
                // Text is taken as it stands and any other JSON value is serialised, so an object
                // {"gold":5} becomes the text {"gold":5}.
                c.rewardJson = rewards.is_string() ? rewards.get<std::string>() : rewards.dump();
                Read(entry, "uses", c.uses);
                Read(entry, "expiresAtUnixMs", c.expiresAtUnixMs);
                Read(entry, "ended", c.ended);
                Read(entry, "rejectMessage", c.rejectMessage);
                s.codes.push_back(std::move(c));
            }
        }
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("bad configuration: ") + e.what());
    }
    // The empty test must come first, as front() needs a character. Any ".." is refused, even
    // inside a name such as "a..b".
    if (s.folder.empty() || s.folder.find("..") != std::string::npos || s.folder.front() == '/')
        throw std::runtime_error("bad configuration: folder must be a plain name under the data folder");
    // Raising only the minimum to 2000 leaves the default maximum of 900 below it; the range then
    // becomes 2000 to 2000.
    if (s.redeemLatencyMaxMs < s.redeemLatencyMinMs) s.redeemLatencyMaxMs = s.redeemLatencyMinMs;
    return s;
}

}  // namespace lumo::DesktopSdk
