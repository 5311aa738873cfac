#pragma once
#include <string>

#include "ui/ToastHandle.h"
#include "ui/ToastOptions.h"

namespace lumo {

// The toast facade: every request goes to the single ToastHost, created on first use.
namespace Toast {

ToastHandle Show(const std::string& text, const ToastOptions& options = {});
void HideAll();
void ClearByKey(const std::string& mergeKey);

}  // namespace Toast
}  // namespace lumo
