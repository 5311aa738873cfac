#pragma once

namespace lumo {

class Node;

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
};

}  // namespace lumo
