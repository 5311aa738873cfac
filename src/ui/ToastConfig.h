/*
 * Holds the toast defaults as inline statics that, apart from MaxWidthRatio, can be changed at run
 * time and that ToastHost reads as it works.
 */
#pragma once
#include "shared/Color.h"
#include "shared/Vec2.h"
#include "ui/ToastOptions.h"

namespace lumo {

// The toast host's settings (times in unscaled seconds, sizes in toast canvas units).
struct ToastConfig {
    static constexpr float MaxWidthRatio = 0.8f;
    static inline int MaxVisible = 3;
    static inline int MaxQueued = 8;
    static inline float FadeInSeconds = 0.15f;
    static inline float HoldSeconds = 1.6f;
    static inline float FadeOutSeconds = 0.25f;
    // Limits merging into queued toasts; a visible one merges at any age.
    static inline float MergeWindowSeconds = 1.5f;
    static inline float ThrottleSeconds = 0.3f;
    static inline int MaxLines = 3;
    static inline Vec2 Padding{52, 30};
    static inline float Spacing = 18;
    static inline float LineSpacing = 0;
    static inline Color Background{0, 0, 0, 0.85f};
    static inline Color TextColor{1, 1, 1, 1};
    // Read in ToastHost::Awake, so a later change does not reach an existing host.
    static inline int SortingOrder = 32000;
    static Vec2 DefaultOffset(ToastAnchor anchor) {
        switch (anchor) {
            case ToastAnchor::Top: return {0, -180};
            case ToastAnchor::Bottom: return {0, 240};
            case ToastAnchor::Center: break;
        }
        // Center, and any value outside the enum, ends here.
        return {0, 760};
    }
};

}  // namespace lumo
