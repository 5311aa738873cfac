#pragma once
#include <string>
#include <vector>

namespace lumo::DesktopSdk {

// One gift code of the desktop host's catalog.
struct CatalogCode {
    std::string code;
    std::string rewardJson;          // sent as the result's reward text, unchanged
    int uses = 1;                    // redemptions left across all accounts (the catalog's start value)
    int64_t expiresAtUnixMs = 0;     // 0: never
    bool ended = false;              // the code's event has ended
    std::string rejectMessage;       // when set, every redemption is rejected with this free text
};

struct Account {
    std::string userId;
    std::string displayName;
};

// The desktop host's settings, read from the SDK configuration text the game passes on unread.
// Delays are milliseconds; a fault rate is the share (0..1) of requests it hits.
struct DesktopSettings {
    std::vector<Account> accounts{{"desktop-player", "Pilot"}};  // signing out moves to the next one
    int bootstrapDelayMs = 400;
    bool builtinUi = true;
    int redeemLatencyMinMs = 300;
    int redeemLatencyMaxMs = 900;
    double redeemNetworkErrorRate = 0;  // answered AUTH_NETWORK / NETWORK_ERROR
    double redeemLostRate = 0;          // never answered
    double redeemDuplicateRate = 0;     // answered twice
    double signOutFailRate = 0;         // signOut answers false and the account stays signed in
    int cloudUploadDelayMs = 1500;      // after markCloudDirty
    int seed = 1;
    std::string folder = "tvsdk_desktop";  // under the data folder
    std::vector<CatalogCode> codes;

    // Throws std::runtime_error with a reason when the text is not a settings object.
    static DesktopSettings Parse(const std::string& configJson);
};

}  // namespace lumo::DesktopSdk
