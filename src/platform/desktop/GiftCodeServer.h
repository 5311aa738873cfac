#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/DesktopSettings.h"

namespace lumo::DesktopSdk {

// The redemption service behind the desktop host: the catalog of its settings and what has been
// redeemed, kept in a file so that uses, redeemed codes and issued keys survive restarts.
// A successful redemption is written before it is answered, as a server commits before replying.
// Not thread-safe: the host calls it under its lock.
class GiftCodeServer {
public:
    struct Answer {
        bool ok = false;
        std::string transactionKey;
        std::string rewardJson;
        std::string errorCode;
        std::string message;
        bool alreadyRedeemed = false;  // a repeat by the same account: the first grant's key again
    };
    // An issued key and what it granted, for tools that check grants against the server.
    struct Issued {
        std::string code;
        std::string userId;
    };

    // The longest code it takes, in UTF-16 code units as a phone's input counts them.
    static constexpr size_t MaxCodeUnits = 128;

    GiftCodeServer(std::vector<CatalogCode> catalog, std::string stateFile);

    // Codes are matched without regard to ASCII letter case. A success issues a key that no earlier
    // answer used, ending in keySuffix. A code the account has redeemed before is answered with that
    // grant's key and rewards again, marked alreadyRedeemed, so a grant the game never received (a
    // crash, a lost answer) is not lost; the game's ledger refuses it when it was received.
    Answer Redeem(const std::string& userId, const std::string& code, int64_t nowUnixMs, const std::string& keySuffix);
    static std::map<std::string, Issued> ReadIssued(const std::string& stateFile);

private:
    void Load();
    bool Store() const;

    std::vector<CatalogCode> catalog;
    std::string stateFile;
    std::map<std::string, int> used;                         // code -> redemptions
    std::map<std::string, std::set<std::string>> byAccount;  // user -> codes redeemed
    std::map<std::string, Issued> issued;                    // key -> grant
};

}  // namespace lumo::DesktopSdk
