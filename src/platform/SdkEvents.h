/*
 * Supplies the strings by which handlers tell host events apart. SdkBootstrap compares them with a
 * std::string, so the match is on exact, case-sensitive text, not on pointers.
 */
#pragma once

namespace lumo::TarvoSDK::SdkEvents {

// Host event names; each equals its constant's name.
inline constexpr const char* OnInitResult = "OnInitResult";
inline constexpr const char* BootstrapReady = "BootstrapReady";
inline constexpr const char* BootstrapBlocked = "BootstrapBlocked";
inline constexpr const char* BootstrapProgress = "BootstrapProgress";
inline constexpr const char* BootstrapExitRequested = "BootstrapExitRequested";
inline constexpr const char* TermsRequired = "TermsRequired";
// For this event and CloudSyncStateChanged, SdkBootstrap only logs the payload's "state" before
// passing the event on.
inline constexpr const char* LoginStateChanged = "LoginStateChanged";
inline constexpr const char* CloudSyncStateChanged = "CloudSyncStateChanged";
inline constexpr const char* RecoveryStateChanged = "RecoveryStateChanged";
inline constexpr const char* TelemetryStateChanged = "TelemetryStateChanged";
inline constexpr const char* RedeemStateChanged = "RedeemStateChanged";
inline constexpr const char* RedeemResult = "RedeemResult";
inline constexpr const char* SdkLog = "SdkLog";

}  // namespace lumo::TarvoSDK::SdkEvents
