/*
 * Holds the signed-in account in one shared state that the getters read, and raises Changed after
 * SetReady or Clear has replaced it.
 */
#include "platform/SdkAccount.h"

namespace lumo::TarvoSDK::SdkAccount {
namespace {

struct State {
    bool ready = false;
    std::string userId;
    std::string displayName;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

Event<> Changed;

bool IsReady() { return S().ready; }
const std::string& UserId() { return S().userId; }
const std::string& DisplayName() { return S().displayName; }

void SetReady(const std::string& userId, const std::string& displayName) {
    // Replaced whole before Changed, so handlers already read the new account.
    S() = {true, userId, displayName};
    Changed();
}

void Clear() {
    S() = State();
    Changed();
}

void Stop() {
    S() = State();
    Changed.Clear();
}

}  // namespace lumo::TarvoSDK::SdkAccount
