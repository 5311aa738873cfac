/*
 * Turns credit gains into one merged toast, with a flag that lets Install subscribe once until
 * Stop.
 */
#include "ui/CoinToast.h"

#include "ui/Toast.h"
#include "ui/Ui.h"

namespace lumo::CoinToast {
namespace {
bool installed = false;
}  // namespace

bool Install(int creditId, const std::function<void(Handler)>& subscribe) {
    if (installed || !subscribe) return false;
    // Set before subscribe runs, so a nested Install is refused.
    installed = true;
    subscribe([creditId](int itemId, int oldValue, int newValue) { OnChanged(creditId, itemId, oldValue, newValue); });
    return true;
}

bool Installed() { return installed; }

void OnChanged(int creditId, int itemId, int oldValue, int newValue) {
    if (itemId != creditId || newValue <= oldValue) return;
    ToastOptions o;
    o.mergeKey = "coin";
    // Credits are capped at 2147483647, so the gain fits an int.
    o.mergeValue = static_cast<int>(static_cast<int64_t>(newValue) - oldValue);
    o.mergeText = [](int total) { return "coin +" + Ui::Num(total); };
    Toast::Show({}, o);
}

// The handler given out stays callable; clearing the flag lets the next Install subscribe again.
void Stop() { installed = false; }

}  // namespace lumo::CoinToast
