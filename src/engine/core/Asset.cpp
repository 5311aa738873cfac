/*
 * Owns live assets in a map keyed by instance id, with a parallel set of their addresses. Adopt
 * fills both and Destroy empties both, so they must change together.
 */
#include "engine/core/Asset.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gfx/gl/GpuCache.h"

namespace lumo {
namespace {

struct Registry {
    std::unordered_map<int, std::unique_ptr<Asset>> live;
    // Lets IsAlive answer for a pointer that may already dangle without reading through it.
    std::unordered_set<const Asset*> addresses;
    // Starts at 1 because AssetRef uses 0 for null.
    int nextId = 1;
};

Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

Asset::Asset(std::string n) : instanceId(Reg().nextId++), name(std::move(n)) {}

Asset::~Asset() = default;

void Asset::Adopt(std::unique_ptr<Asset> a) {
    // Read before the move below empties the pointer.
    const int id = a->instanceId;
    Reg().addresses.insert(a.get());
    Reg().live.emplace(id, std::move(a));
}

void Asset::Destroy(Asset* a) {
    if (!a) return;
    auto& live = Reg().live;
    auto it = live.find(a->instanceId);
    if (it == live.end()) return;
    GpuCache::Forget(a->instanceId);
    // Move out first: a destructor may destroy further assets.
    std::unique_ptr<Asset> doomed = std::move(it->second);
    live.erase(it);
    // The address goes before the asset does: doomed is deleted on return, so IsAlive is already
    // false inside its destructor.
    Reg().addresses.erase(doomed.get());
}

Asset* Asset::Find(int id) {
    auto& live = Reg().live;
    auto it = live.find(id);
    return it == live.end() ? nullptr : it->second.get();
}

bool Asset::IsAlive(const Asset* a) { return a && Reg().addresses.count(a) != 0; }

int Asset::LiveCount() { return static_cast<int>(Reg().live.size()); }

void Asset::DestroyAllForTests() {
    auto& live = Reg().live;
    // Destroy erases from the map, so ids are copied first. An asset already destroyed by
    // another's destructor is found as null and ignored.
    std::vector<int> ids;
    ids.reserve(live.size());
    for (auto& [id, a] : live) ids.push_back(id);
    for (int id : ids) Destroy(Find(id));
}

}  // namespace lumo
