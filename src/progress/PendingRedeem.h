#pragma once
#include <cstdint>
#include <string>

namespace lumo {

// A redeem receipt whose rewards are not yet confirmed as granted.
struct PendingRedeem {
    std::string transactionKey;
    std::string accountId;
    std::string rewardJson;  // the reward list exactly as the server sent it
    int64_t createdAtUnixMs = 0;

    bool operator==(const PendingRedeem&) const = default;
};

}  // namespace lumo
