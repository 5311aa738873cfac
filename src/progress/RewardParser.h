#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "progress/JsonValue.h"
#include "progress/Reward.h"

namespace lumo {

// Turns reward lists written by servers into Reward lists for Inventory::Grant. Every list it
// produces names each item once, in order of first occurrence, with amounts 1..2147483647.
//
// Keys are matched against the aliases after ASCII lower-casing (the aliases are ASCII, so other
// letters can never match). A numeric key is read like a 32-bit integer from text: surrounding
// ASCII white space and one sign are allowed.
namespace RewardParser {

// Lower-case key -> item id.
extern const std::vector<std::pair<std::string_view, int>> Aliases;

// Lenient: accepts the known shapes, skips (and logs with "[Reward]") what it cannot use.
// A null pointer, empty or all-white text gives an empty list.
std::vector<Reward> ParseServer(std::string_view json);
std::vector<Reward> ParseServer(const char* json);

struct StrictResult {
    bool ok = false;
    std::vector<Reward> rewards;  // on failure, what was merged before it
    std::string error;
};
// Strict: a non-empty map of item id text to amount; stops at the first bad entry. No log line.
StrictResult ParseStrict(const JsonValue& node);

struct MergeResult {
    std::vector<Reward> list;  // the input unchanged when error is set
    std::string error;
};
MergeResult Merge(const std::vector<Reward>& list, Reward add);

// A JSON integer in 1..2147483647; doubles (even 5.0) and numeric strings are not amounts.
std::optional<int> TryAmount(const JsonValue& value);

}  // namespace RewardParser
}  // namespace lumo
