#pragma once
#include <string>

#include "shared/Event.h"

namespace lumo::TarvoSDK {

// Who is signed in. Main thread only.
namespace SdkAccount {

bool IsReady();
const std::string& UserId();
const std::string& DisplayName();
extern Event<> Changed;

void SetReady(const std::string& userId, const std::string& displayName);
void Clear();

// Clears the account and Changed's handlers.
void Stop();

}  // namespace SdkAccount
}  // namespace lumo::TarvoSDK
