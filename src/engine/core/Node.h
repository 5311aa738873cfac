#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Vec3.h"

namespace lumo {

// An object of the scene: a name, an active flag, a local transform (position, rotation about
// z in radians, scale) and components. Nodes are owned by their parent (or by the Scene for
// roots); pointers stay valid until the node is destroyed at the end of a frame.
class Node {
public:
    // A new active node under parent (a scene root when null); local coordinates kept as given.
    static Node* Create(std::string name, Node* parent = nullptr);

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed; }

    int Layer() const { return layer; }
    void SetLayer(int l) { layer = l; }

    Node* Parent() const { return parent; }
    // Re-parents (null = scene root). With keepWorld the world position, rotation and scale stay
    // put; otherwise the local values do. Refuses (with a log line) to parent under itself.
    void SetParent(Node* newParent, bool keepWorld = false);
    // Moves this node to the end of its parent's children (drawn last among its siblings).
    void SetAsLastSibling();
    // Moves this node to the front of its parent's children (drawn first among its siblings).
    void SetAsFirstSibling();
    int ChildCount() const { return static_cast<int>(children.size()); }
    Node* Child(int i) const;

    // Direct child by name, or a path of names separated by '/' relative to this node.
    Node* Find(std::string_view path) const;
    // First node with this name in this subtree (depth-first, self included).
    Node* FindInChildren(std::string_view childName);

    // Transform.
    Vec3 localPosition;
    float localRotation = 0;  // radians, counter-clockwise about z
    Vec3 localScale{1, 1, 1};
    Matrix4 LocalMatrix() const;
    Matrix4 WorldMatrix() const;
    Vec3 Position() const;          // world
    void SetPosition(Vec3 world);

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        if constexpr (requires { typename T::ListedKind; })
            static_cast<Component*>(raw)->kind = KindId<typename T::ListedKind>();
        Attach(std::move(c));
        return raw;
    }
    // A kind (see ComponentKind) is found by its stamp, anything else by RTTI.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components) {
            if (c->IsDestroyed()) continue;
            if constexpr (ComponentKind<T>) {
                if (c->template Is<T>()) return static_cast<T*>(c.get());
            } else if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& ch : children)
            if (auto* t = ch->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }

private:
    friend class Scene;
    friend class Component;
    explicit Node(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void RefreshLive();  // delivers Awake/OnEnable/OnDisable after an activity change

    std::string name;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Component>> components;
    bool activeSelf = true;
    bool destroyed = false;
    bool persistent = false;
    int layer = 0;
};

}  // namespace lumo
