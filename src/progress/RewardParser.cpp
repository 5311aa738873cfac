/*
 * Turns reward JSON into a list of item ids and amounts, either leniently or strictly. ParseServer
 * looks through nested wrappers for a shape it knows, and a bad entry is skipped while the others
 * still count. ParseStrict takes one flat object with numeric ids and stops at the first bad
 * entry. Both check amounts with TryAmount and add entries through Merge, which sums repeated
 * items and refuses a sum above the largest int.
 */
#include "progress/RewardParser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "progress/ItemIds.h"
#include "progress/MiniJson.h"
#include "shared/Log.h"

namespace lumo::RewardParser {

// The names must be lower case, because AliasOf lowers the key before comparing.
const std::vector<std::pair<std::string_view, int>> Aliases = {
    {"gold", ItemIds::Coin},  {"coin", ItemIds::Coin},  {"coins", ItemIds::Coin},
    {"credit", ItemIds::Coin}, {"credits", ItemIds::Coin}, {"emp", ItemIds::Emp},
    {"freeze", ItemIds::Freeze}, {"orbital", ItemIds::Orbital},
};

namespace {

// Counts levels below the root, lists included. In {"rewards":{"reward":[{"emp":1}]}} the
// innermost map is at depth 3 and is still read; one level more would be ignored.
constexpr int MaxDepth = 3;

bool IsAsciiWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::optional<int> ParseInt32(std::string_view text) {
    while (!text.empty() && IsAsciiWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAsciiWhite(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign is taken off by hand because from_chars accepts no '+'. Requiring a digit here also
    // stops "+-5", whose minus from_chars would accept.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // 64 bits, so that -2147483648 can be read as a positive number and then negated.
    int64_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    if (negative) n = -n;
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

std::optional<int> AliasOf(std::string_view key) {
    std::string lower(key);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& [name, id] : Aliases)
        if (name == lower) return id;
    return std::nullopt;
}

// The invariant text of a double as the servers' side writes it: the shortest round-trip
// digits, in plain form for decimal exponents -5 < e < 15 (100000.0 reads "100000", 0.0001
// "0.0001"), else as 1.5E+20 or 1E-05.
std::string DoubleText(double d) {
    char buf[64];
    // Infinity and NaN have no exponent part for the code below to find.
    if (!std::isfinite(d)) return std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
    std::string sci(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific).ptr);
    const size_t e = sci.find('e');
    int exponent = 0;
    // Starts after the 'e' and its sign, since from_chars would stop at a '+'; the sign is applied
    // on the next line.
    std::from_chars(sci.data() + e + 2, sci.data() + sci.size(), exponent);
    if (sci[e + 1] == '-') exponent = -exponent;
    if (exponent > -5 && exponent < 15)
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed).ptr);
    sci[e] = 'E';
    return sci;
}

// An item_id value as the text it is matched by: numbers in plain invariant form
// (101 and 101.0 both read "101").
std::string IdText(const JsonValue& v) {
    if (v.IsString()) return v.AsString();
    if (v.IsInt()) return std::to_string(v.AsInt());
    if (v.IsDouble()) return DoubleText(v.AsDouble());
    // This text and those below match no number or alias, so AddEntry skips such an entry with a
    // warning.
    if (v.IsBool()) return v.AsBool() ? "True" : "False";
    if (v.IsNull()) return "";
    return v.TypeName();
}

void AddEntry(std::vector<Reward>& list, const std::string& key, const JsonValue& value) {
    std::optional<int> id = ParseInt32(key);
    if (!id) id = AliasOf(key);
    if (!id) {
        Log::Warning("[Reward] unregistered reward key skipped: " + key);
        return;
    }
    const std::optional<int> amount = TryAmount(value);
    // A numeric key such as "7" parses well but may name no item, so the id is checked here too.
    if (!ItemIds::IsKnown(*id) || !amount) {
        Log::Warning("[Reward] invalid reward entry skipped: " + key);
        return;
    }
    // Merge works on a copy. On overflow the list keeps the amount it already had and only the new
    // entry is lost.
    MergeResult merged = Merge(list, Reward{*id, *amount});
    if (!merged.error.empty()) {
        Log::Warning("[Reward] " + merged.error);
        return;
    }
    list = std::move(merged.list);
}

void Collect(const JsonValue& node, int depth, std::vector<Reward>& list) {
    if (depth > MaxDepth || node.IsNull()) return;
    if (node.IsList()) {
        for (const JsonValue& e : node.AsList()) Collect(e, depth + 1, list);
        return;
    }
    if (!node.IsMap() || node.AsMap().empty()) return;
    const JsonMap& map = node.AsMap();
    // The first wrapper present in this order wins, and the map's other keys are not looked at,
    // even if the wrapper holds nothing usable.
    for (const char* wrapper : {"rewards", "reward", "item_map", "itemMap"}) {
        if (const JsonValue* inner = map.Find(wrapper)) {
            Collect(*inner, depth + 1, list);
            return;
        }
    }
    if (const JsonValue* items = map.Find("items")) {
        // An "items" key settles the shape of the map: when it is not a list, the remaining keys
        // are not tried as rewards.
        if (!items->IsList()) return;
        for (const JsonValue& e : items->AsList()) {
            if (!e.IsMap()) continue;
            const JsonValue* id = e.AsMap().Find("item_id");
            const JsonValue* count = e.AsMap().Find("item_count");
            if (id && count) AddEntry(list, IdText(*id), *count);
        }
        return;
    }
    const JsonValue* id = map.Find("item_id");
    const JsonValue* count = map.Find("item_count");
    if (id && count) {
        AddEntry(list, IdText(*id), *count);
        return;
    }
    // With no known shape, each key is itself an id or alias: {"101":2,"coins":50} gives 2 of item
    // 101 and 50 credits.
    for (const auto& [key, value] : map) AddEntry(list, key, value);
}

}  // namespace

// Expects at most one entry per item in list, since it stops at the first match. On error the
// returned list equals the one passed in.
MergeResult Merge(const std::vector<Reward>& list, Reward add) {
    MergeResult result{list, {}};
    for (Reward& r : result.list) {
        if (r.itemId != add.itemId) continue;
        if (static_cast<int64_t>(r.amount) + add.amount > std::numeric_limits<int>::max()) {
            result.error = "reward overflow for item " + std::to_string(add.itemId);
            return result;
        }
        r.amount += add.amount;
        return result;
    }
    result.list.push_back(add);
    return result;
}

std::optional<int> TryAmount(const JsonValue& value) {
    // 5.0 and "5" are refused, because the reader makes them a double and a string.
    if (!value.IsInt()) return std::nullopt;
    const int64_t n = value.AsInt();
    if (n < 1 || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

std::vector<Reward> ParseServer(std::string_view json) {
    std::vector<Reward> list;
    // Blank text means no rewards and is not worth the warning that malformed text gets.
    if (MiniJson::IsBlank(json)) return list;
    const std::optional<JsonValue> root = MiniJson::TryParse(json);
    if (!root) {
        Log::Warning("[Reward] server reward unparsable, skipped");
        return list;
    }
    Collect(*root, 0, list);
    return list;
}

std::vector<Reward> ParseServer(const char* json) {
    return json ? ParseServer(std::string_view(json)) : std::vector<Reward>{};
}

// On failure rewards may still hold the entries accepted before the bad one, so ok has to be
// checked before using them.
StrictResult ParseStrict(const JsonValue& node) {
    StrictResult result;
    if (!node.IsMap() || node.AsMap().empty()) {
        result.error = "rewards must be a non-empty object";
        return result;
    }
    for (const auto& [key, value] : node.AsMap()) {
        const std::optional<int> id = ParseInt32(key);
        if (!id || !ItemIds::IsKnown(*id)) {
            result.error = "unknown item id '" + key + "'";
            return result;
        }
        const std::optional<int> amount = TryAmount(value);
        if (!amount) {
            result.error = "bad amount for item " + key;
            return result;
        }
        // Keys are unique as text but not as ids: "101" and "+101" both mean item 101, and their
        // amounts are summed.
        MergeResult merged = Merge(result.rewards, Reward{*id, *amount});
        if (!merged.error.empty()) {
            result.error = merged.error;
            return result;
        }
        result.rewards = std::move(merged.list);
    }
    result.ok = true;
    return result;
}

}  // namespace lumo::RewardParser
