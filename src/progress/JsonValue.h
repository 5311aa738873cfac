#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace lumo {

class JsonValue;
using JsonList = std::vector<JsonValue>;

// A JSON object: entries keep the order of first insertion; setting a key that is already
// present replaces its value in place.
class JsonMap {
public:
    using Entry = std::pair<std::string, JsonValue>;

    JsonMap() = default;
    JsonMap(std::initializer_list<Entry> entries);

    void Set(std::string key, JsonValue value);
    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    size_t size() const;
    bool empty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    bool operator==(const JsonMap& other) const;

private:
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> index;
};

// One parsed JSON value: null, boolean, 64-bit integer, double, string, list or map.
// Strings are UTF-8. There is deliberately no constructor from other integer or floating types:
// a 32-bit int or a float never enters a tree, so the writer never meets a type it cannot write.
class JsonValue {
public:
    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : v(b) {}
    JsonValue(int64_t n) : v(n) {}
    JsonValue(double d) : v(d) {}
    JsonValue(std::string s) : v(std::move(s)) {}
    JsonValue(std::string_view s) : v(std::string(s)) {}
    JsonValue(const char* s) : v(std::string(s)) {}
    JsonValue(JsonList l) : v(std::move(l)) {}
    JsonValue(JsonMap m) : v(std::move(m)) {}
    template <typename T>
        requires((std::is_arithmetic_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool> &&
                 !std::is_same_v<T, int64_t> && !std::is_same_v<T, double>)
    JsonValue(T) = delete;

    bool IsNull() const { return std::holds_alternative<std::monostate>(v); }
    bool IsBool() const { return std::holds_alternative<bool>(v); }
    bool IsInt() const { return std::holds_alternative<int64_t>(v); }
    bool IsDouble() const { return std::holds_alternative<double>(v); }
    bool IsString() const { return std::holds_alternative<std::string>(v); }
    bool IsList() const { return std::holds_alternative<JsonList>(v); }
    bool IsMap() const { return std::holds_alternative<JsonMap>(v); }

    // Typed access; the caller checks the type first (std::bad_variant_access otherwise).
    bool AsBool() const { return std::get<bool>(v); }
    int64_t AsInt() const { return std::get<int64_t>(v); }
    double AsDouble() const { return std::get<double>(v); }
    const std::string& AsString() const { return std::get<std::string>(v); }
    const JsonList& AsList() const { return std::get<JsonList>(v); }
    const JsonMap& AsMap() const { return std::get<JsonMap>(v); }
    JsonList& AsList() { return std::get<JsonList>(v); }
    JsonMap& AsMap() { return std::get<JsonMap>(v); }

    // "null", "bool", "int64", "double", "string", "list", "map".
    const char* TypeName() const;

    bool operator==(const JsonValue& other) const { return v == other.v; }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, JsonList, JsonMap> v;
};

// Defined here because the entry type needs JsonValue complete.
inline size_t JsonMap::size() const { return entries.size(); }
inline bool JsonMap::empty() const { return entries.empty(); }
inline std::vector<JsonMap::Entry>::const_iterator JsonMap::begin() const { return entries.begin(); }
inline std::vector<JsonMap::Entry>::const_iterator JsonMap::end() const { return entries.end(); }

}  // namespace lumo
