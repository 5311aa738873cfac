#pragma once
#include <cstdint>
#include <type_traits>

namespace lumo {

class Node;
class Component;

// A kind is a component type the engine looks up every frame (cameras, renderers, UI graphics):
// it declares `using ListedKind = ItsOwnType;`, which its subclasses inherit. Each component has at
// most one kind (its nearest such ancestor; kinds do not derive from one another), stamped when it
// is added, so finding a kind needs no RTTI and Scene::Listed keeps its live members.
template <typename T>
concept ComponentKind = std::is_base_of_v<Component, T> && requires { typename T::ListedKind; } &&
                        std::is_same_v<typename T::ListedKind, T>;

namespace Detail {
uint8_t NewKindId();
}  // namespace Detail

// The id of kind T (1 and up; 0 is no kind), given at its first use.
template <ComponentKind T>
uint8_t KindId() {
    static const uint8_t id = Detail::NewKindId();
    return id;
}

// Behaviour attached to a Node. Callbacks: Awake once, when the component first finds its node
// active in the hierarchy; OnEnable/OnDisable each time it becomes live or stops being live;
// Update once per frame while live; LateUpdate once per frame after every Update of the frame
// (UI layout and drawing data are refreshed there); OnDestroy once, when it or its node is destroyed (after
// OnDisable). Destruction through Scene::Destroy is deferred to the end of the frame.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Node* GetNode() const { return node; }
    bool Enabled() const { return enabled; }
    void SetEnabled(bool e);
    // Enabled, node active in the hierarchy, and not scheduled for destruction.
    bool IsLive() const;
    bool IsDestroyed() const { return destroyed; }
    // True when this component is of kind T (a T or a subclass of it).
    template <ComponentKind T>
    bool Is() const {
        const uint8_t id = KindId<T>();
        return id != 0 && kind == id;
    }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class Scene;
    Node* node = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool liveNotified = false;  // OnEnable delivered without a matching OnDisable
    bool destroyed = false;
    bool listed = false;  // in its kind's live list (live and not scheduled for destruction)
    uint8_t kind = 0;
};

}  // namespace lumo
