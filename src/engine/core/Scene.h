#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "shared/Event.h"

namespace lumo {

// The world of live nodes: roots, the frame's Update pass, deferred destruction and lookup.
// A host destroys it all before its context goes, and so does the application root's lifetime;
// tests start clean through the same DestroyAll().
class Scene {
public:
    // Runs Update on every live component (those added during the pass wait for the next frame),
    // then LateUpdate on those still live, then performs the destructions requested during the frame.
    static void Update();
    // Schedules a node (with its subtree) or a component for destruction at the end of the frame:
    // it stops updating at once and is freed after the Update pass. Null is ignored.
    static void Destroy(Node* node);
    static void Destroy(Component* c);
    // Destroys pending objects now (the frame loop calls it; tests may too).
    static void FlushDestroyed();

    // A path from a root: "Root/Child/Grandchild"; a leading '/' is allowed.
    static Node* Find(std::string_view path);
    // First node with this name anywhere (roots in creation order, depth-first).
    static Node* FindByName(std::string_view name);
    static const std::vector<std::unique_ptr<Node>>& Roots();

    // A persistent root survives UnloadWorld (the application's root object).
    static void MarkPersistent(Node* root);
    // Destroys every root that is not persistent, like a change of the active world, then raises
    // WorldChanged.
    static void UnloadWorld();
    static Event<>& WorldChanged();

    // Every live component of type T, in tree order (a walk of the whole tree: for tools and tests).
    template <typename T>
    static void Collect(std::vector<T*>& out);
    // Every live component of kind T, in the order they became live: a list kept as components are
    // added, enabled, disabled, re-parented and destroyed, so a frame walks it and casts nothing.
    template <ComponentKind T>
    static void Listed(std::vector<T*>& out);
    // Whether a comes before b in tree order (roots in order, a node's components before its
    // children's, depth-first). Both must be attached to nodes.
    static bool TreeOrder(const Component& a, const Component& b);

    // Destroys every root, persistent ones too, now. Safe on an empty scene.
    static void DestroyAll();

private:
    friend class Node;
    static void AdoptRoot(std::unique_ptr<Node> n);
    static std::unique_ptr<Node> ReleaseRoot(Node* n);
    friend class Component;
    static void CollectComponents(std::vector<Component*>& out);
    static const std::vector<Component*>& LiveOfKind(uint8_t kind);
    // Keeps c in its kind's list exactly while it is live: called wherever its liveness changes.
    static void UpdateListing(Component& c);
};

template <typename T>
void Scene::Collect(std::vector<T*>& out) {
    out.clear();
    static thread_local std::vector<Component*> all;
    CollectComponents(all);
    for (Component* c : all) {
        if constexpr (ComponentKind<T>) {
            if (c->Is<T>()) out.push_back(static_cast<T*>(c));
        } else if (auto* t = dynamic_cast<T*>(c)) {
            out.push_back(t);
        }
    }
}

template <ComponentKind T>
void Scene::Listed(std::vector<T*>& out) {
    out.clear();
    for (Component* c : LiveOfKind(KindId<T>())) out.push_back(static_cast<T*>(c));
}

}  // namespace lumo
