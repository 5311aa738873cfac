#pragma once
#include <functional>

namespace lumo {

// The credit toast: every increase of the credits shows "coin +" and the gain, merged (key "coin")
// so a burst of gains counts up in one toast. The inventory lives in a layer this one does not
// see, so the application hands in the subscription: Install(creditId, subscribe) calls subscribe
// once with the handler, which the caller attaches to the inventory's change event.
// Stopped by the root's lifetime; tests start clean through the same Stop().
namespace CoinToast {

using Handler = std::function<void(int itemId, int oldValue, int newValue)>;
// False (and nothing subscribed) when already installed.
bool Install(int creditId, const std::function<void(Handler)>& subscribe);
bool Installed();
// The handler: a toast for an increase of the credits; decreases and other items show nothing.
void OnChanged(int creditId, int itemId, int oldValue, int newValue);
// Forgets the installation (the subscription goes with the inventory's Stop).
void Stop();

}  // namespace CoinToast
}  // namespace lumo
