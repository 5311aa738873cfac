#pragma once
#include <functional>
#include <optional>
#include <string>

#include "shared/Color.h"
#include "shared/Vec2.h"

namespace lumo {

enum class ToastAnchor { Top = 0, Center = 1, Bottom = 2 };
enum class ToastQueuePolicy { Queue = 0, ReplaceOldest = 1, DropIfFull = 2 };

// One toast request. Unset optional fields fall back to ToastConfig.
struct ToastOptions {
    std::optional<float> holdSeconds;
    ToastAnchor anchor = ToastAnchor::Center;
    std::optional<Vec2> offset;
    std::optional<float> maxWidthRatio;  // share of the safe width, capped at ToastConfig::MaxWidthRatio
    std::optional<int> maxLines;
    std::optional<float> fontSize;
    std::optional<Color> backgroundColor;
    std::optional<Color> textColor;
    std::string mergeKey;
    int mergeValue = 0;
    std::function<std::string(int)> mergeText;
    int priority = 0;
    ToastQueuePolicy queuePolicy = ToastQueuePolicy::Queue;
    bool immediate = false;
    bool persistAcrossScenes = false;
};

}  // namespace lumo
