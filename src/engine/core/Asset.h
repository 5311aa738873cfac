#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace lumo {

// Base of every engine resource (textures, sprites, meshes, materials, shaders, clips). The
// engine owns them: Create functions return a raw pointer that stays valid until Destroy.
// Holders that may outlive a resource keep an AssetRef, which turns null once it is destroyed.
// Tests start clean with Asset::DestroyAllForTests().
class Asset {
public:
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    virtual ~Asset();

    int InstanceId() const { return instanceId; }
    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }

    // Frees the resource now; AssetRefs to it read null afterwards. Null is ignored.
    static void Destroy(Asset* a);
    // The live resource with this id, or null.
    static Asset* Find(int instanceId);
    static bool IsAlive(const Asset* a);
    static int LiveCount();
    static void DestroyAllForTests();

protected:
    explicit Asset(std::string name);
    // Registers a freshly made resource with the engine, which takes ownership.
    template <typename T>
    static T* Register(std::unique_ptr<T> a) {
        T* raw = a.get();
        Adopt(std::unique_ptr<Asset>(a.release()));
        return raw;
    }

private:
    static void Adopt(std::unique_ptr<Asset> a);
    int instanceId;
    std::string name;
};

// A weak reference to a resource by instance id.
template <typename T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(T* a) : id(a ? a->InstanceId() : 0) {}  // implicit, so a raw pointer can be stored directly
    T* Get() const { return id ? static_cast<T*>(Asset::Find(id)) : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    int Id() const { return id; }

private:
    int id = 0;
};

}  // namespace lumo
