#pragma once
#include <map>
#include <string>
#include <vector>

#include "progress/SaveData.h"

namespace lumo::soak {

// What a save record must hold if every grant happened exactly once: in the soak, credits and
// items change only through gift-code grants, and each grant adds its key to the ledger in the
// same save. So every record equals a new record plus the rewards of its ledger's keys.
struct LedgerCheck {
    int doubled = 0;  // keys granted more than once, or counts above what the ledger explains
    int lost = 0;     // counts below what the ledger explains
    std::string detail;
};

// keyRewards: transaction key -> the reward text the server sent for it.
LedgerCheck CheckRecord(const SaveData& record, const std::map<std::string, std::string>& keyRewards);

}  // namespace lumo::soak
