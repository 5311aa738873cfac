#include "engine/core/Scene.h"

#include <algorithm>

#include "shared/Log.h"

namespace lumo {
namespace {

struct World {
    std::vector<std::unique_ptr<Node>> roots;
    std::vector<Node*> pendingNodes;
    std::vector<Component*> pendingComponents;
    std::vector<Component*> frame;  // reused Update snapshot
};

World& W() {
    static World w;
    return w;
}

void Gather(Node* n, std::vector<Component*>& out) {
    if (n->IsDestroyed() || !n->ActiveSelf()) return;
    for (const auto& c : n->Components())
        if (c->IsLive()) out.push_back(c.get());
    for (const auto& ch : n->Children()) Gather(ch.get(), out);
}

// Delivers OnDisable/OnDestroy to a subtree, children first, then the node itself.
void Teardown(Node* n, std::vector<Component*>& calls) {
    for (const auto& ch : n->Children()) Teardown(ch.get(), calls);
    for (const auto& c : n->Components()) calls.push_back(c.get());
}

}  // namespace

void Scene::AdoptRoot(std::unique_ptr<Node> n) { W().roots.push_back(std::move(n)); }

std::unique_ptr<Node> Scene::ReleaseRoot(Node* n) {
    auto& roots = W().roots;
    auto it = std::find_if(roots.begin(), roots.end(), [n](const auto& p) { return p.get() == n; });
    if (it == roots.end()) return nullptr;
    std::unique_ptr<Node> out = std::move(*it);
    roots.erase(it);
    return out;
}

const std::vector<std::unique_ptr<Node>>& Scene::Roots() { return W().roots; }

void Scene::CollectComponents(std::vector<Component*>& out) {
    out.clear();
    auto& roots = W().roots;
    for (size_t i = 0; i < roots.size(); ++i) Gather(roots[i].get(), out);
}

void Scene::Update() {
    World& w = W();
    CollectComponents(w.frame);
    // A snapshot: components added during the pass wait for the next frame.
    for (size_t i = 0; i < w.frame.size(); ++i) {
        Component* c = w.frame[i];
        if (c->IsLive()) c->Update();
    }
    for (size_t i = 0; i < w.frame.size(); ++i) {
        Component* c = w.frame[i];
        if (c->IsLive()) c->LateUpdate();
    }
    FlushDestroyed();
}

void Scene::Destroy(Node* node) {
    if (!node || node->destroyed) return;
    // Flag the subtree so it stops updating and lookups skip it; callbacks come at the flush.
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->destroyed = true;
        for (const auto& ch : n->children) stack.push_back(ch.get());
    }
    W().pendingNodes.push_back(node);
}

void Scene::Destroy(Component* c) {
    if (!c || c->destroyed) return;
    c->destroyed = true;
    // A component of a node already on its way out goes with the node.
    if (c->node && c->node->destroyed) return;
    W().pendingComponents.push_back(c);
}

void Scene::FlushDestroyed() {
    World& w = W();
    // Callbacks may destroy more objects; loop until nothing is pending.
    while (!w.pendingComponents.empty() || !w.pendingNodes.empty()) {
        std::vector<Component*> comps;
        comps.swap(w.pendingComponents);
        for (Component* c : comps) {
            if (c->liveNotified) {
                c->liveNotified = false;
                c->OnDisable();
            }
            if (c->awoken) c->OnDestroy();
            Node* owner = c->node;
            auto& list = owner->components;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        std::vector<Node*> nodes;
        nodes.swap(w.pendingNodes);
        // A node whose ancestor is also going is torn down and freed with that ancestor.
        std::vector<Node*> tops;
        for (Node* n : nodes) {
            bool covered = false;
            for (Node* p = n->parent; p && !covered; p = p->parent)
                covered = std::find(nodes.begin(), nodes.end(), p) != nodes.end();
            if (!covered && std::find(tops.begin(), tops.end(), n) == tops.end()) tops.push_back(n);
        }
        for (Node* n : tops) {
            std::vector<Component*> calls;
            Teardown(n, calls);
            for (Component* c : calls) {
                if (c->liveNotified) {
                    c->liveNotified = false;
                    c->OnDisable();
                }
            }
            for (Component* c : calls) {
                c->destroyed = true;
                if (c->awoken) {
                    c->awoken = false;
                    c->OnDestroy();
                }
            }
            if (n->parent) {
                auto& sib = n->parent->children;
                auto it = std::find_if(sib.begin(), sib.end(), [n](const auto& p) { return p.get() == n; });
                if (it != sib.end()) sib.erase(it);
            } else {
                ReleaseRoot(n);
            }
        }
    }
}

Node* Scene::Find(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& r : W().roots) {
        if (r->destroyed || r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Node* n = r->Find(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

Node* Scene::FindByName(std::string_view name) {
    for (const auto& r : W().roots)
        if (Node* n = r->FindInChildren(name)) return n;
    return nullptr;
}

void Scene::MarkPersistent(Node* n) {
    if (!n) return;
    while (n->parent) n = n->parent;
    n->persistent = true;
}

void Scene::UnloadWorld() {
    for (const auto& r : W().roots)
        if (!r->persistent) Destroy(r.get());
    FlushDestroyed();
    WorldChanged()();
}

Event<>& Scene::WorldChanged() {
    static Event<> e;
    return e;
}

void Scene::DestroyAll() {
    World& w = W();
    for (const auto& r : w.roots) Destroy(r.get());
    FlushDestroyed();
    w.roots.clear();
    w.pendingNodes.clear();
    w.pendingComponents.clear();
}

}  // namespace lumo
