/*
 * Keeps a JSON object as a vector of entries plus a hash index from key to position in that
 * vector. Lookups and updates go through the index, iteration and comparison through the vector,
 * so both must change together.
 */
#include "progress/JsonValue.h"

namespace lumo {

JsonMap::JsonMap(std::initializer_list<Entry> list) {
    for (const auto& e : list) Set(e.first, e.second);
}

void JsonMap::Set(std::string key, JsonValue value) {
    const auto it = index.find(key);
    if (it != index.end()) {
        entries[it->second].second = std::move(value);
        return;
    }
    // The index takes its copy of the key before the next line moves it away.
    index.emplace(key, entries.size());
    entries.emplace_back(std::move(key), std::move(value));
}

const JsonValue* JsonMap::Find(std::string_view key) const {
    const auto it = index.find(std::string(key));
    return it == index.end() ? nullptr : &entries[it->second].second;
}

JsonValue* JsonMap::Find(std::string_view key) {
    const auto it = index.find(std::string(key));
    return it == index.end() ? nullptr : &entries[it->second].second;
}

bool JsonMap::operator==(const JsonMap& other) const { return entries == other.entries; }

const char* JsonValue::TypeName() const {
    // The case numbers follow the order of the alternatives in v.
    switch (v.index()) {
        case 0: return "null";
        case 1: return "bool";
        case 2: return "int64";
        case 3: return "double";
        case 4: return "string";
        case 5: return "list";
        default: return "map";
    }
}

}  // namespace lumo
