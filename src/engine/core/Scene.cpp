/*
 * Owns the root nodes and runs the frame: it gathers the live components into a snapshot, calls
 * Update on them, then LateUpdate, then frees what was destroyed. Destroy only sets flags and
 * queues the object; FlushDestroyed later makes the callbacks and releases the memory, so raw
 * pointers last until then. Components with a kind are also kept in a list per kind, which must be
 * brought up to date whenever their live or destroyed flag changes. All of this state sits in one
 * static World.
 */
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
    std::vector<std::vector<Component*>> live;  // by kind id: the listed components
};

World& W() {
    static World w;
    return w;
}

// Only reaches nodes that are active in the hierarchy, so a component is live when enabled and not
// destroyed.
void Gather(Node* n, std::vector<Component*>& out) {
    // Stopping here leaves out the whole subtree; otherwise the order is a node's components, then
    // its children in order.
    if (n->IsDestroyed() || !n->ActiveSelf()) return;
    for (const auto& c : n->Components())
        if (c->Enabled() && !c->IsDestroyed()) out.push_back(c.get());
    for (const auto& ch : n->Children()) Gather(ch.get(), out);
}

int Depth(const Node* n) {
    int d = 0;
    for (; n->Parent(); n = n->Parent()) ++d;
    return d;
}

template <typename List, typename T>
size_t IndexIn(const List& list, const T* item) {
    size_t i = 0;
    while (i < list.size() && list[i].get() != item) ++i;
    return i;
}

// Delivers OnDisable/OnDestroy to a subtree, children first, then the node itself.
void Teardown(Node* n, std::vector<Component*>& calls) {
    // Only fills calls; FlushDestroyed makes the callbacks in the order collected here.
    for (const auto& ch : n->Children()) Teardown(ch.get(), calls);
    for (const auto& c : n->Components()) calls.push_back(c.get());
}

}  // namespace

void Scene::AdoptRoot(std::unique_ptr<Node> n) { W().roots.push_back(std::move(n)); }

// Passes ownership to the caller, or gives null when n is not a root; a caller that ignores the
// result frees the node.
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

const std::vector<Component*>& Scene::LiveOfKind(uint8_t kind) {
    auto& live = W().live;
    // Growing live can move the inner vectors, so a reference from an earlier call must not be
    // kept across a request for a higher kind.
    if (live.size() <= kind) live.resize(kind + 1u);
    return live[kind];
}

void Scene::UpdateListing(Component& c) {
    // Kind 0 is never listed. Callers change the flags first and then call this; if the result
    // matches c.listed nothing happens, so repeated calls add no duplicates.
    const bool listed = c.kind != 0 && c.liveNotified && !c.destroyed && !c.node->destroyed;
    if (listed == c.listed) return;
    c.listed = listed;
    auto& list = const_cast<std::vector<Component*>&>(LiveOfKind(c.kind));
    if (listed) {
        list.push_back(&c);
    } else {
        list.erase(std::find(list.begin(), list.end(), &c));
    }
}

bool Scene::TreeOrder(const Component& a, const Component& b) {
    const Node* na = a.node;
    const Node* nb = b.node;
    if (na == nb) return IndexIn(na->components, &a) < IndexIn(na->components, &b);
    // With depths 3 and 1, x climbs two parents to reach the level of y; then both climb together
    // until they are siblings. Two roots count as siblings, since both parents are null.
    int da = Depth(na), db = Depth(nb);
    const Node* x = na;
    const Node* y = nb;
    for (; da > db; --da) x = x->parent;
    for (; db > da; --db) y = y->parent;
    // One node holds the other: the holder's components come first.
    if (x == y) return x == na;
    while (x->parent != y->parent) x = x->parent, y = y->parent;
    const auto& siblings = x->parent ? x->parent->children : W().roots;
    return IndexIn(siblings, x) < IndexIn(siblings, y);
}

void Scene::Update() {
    World& w = W();
    CollectComponents(w.frame);
    // A snapshot: components added during the pass wait for the next frame.
    for (size_t i = 0; i < w.frame.size(); ++i) {
        Component* c = w.frame[i];
        // Checked again, because a component run earlier in the pass may have disabled or
        // destroyed this one.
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
        // The flag on n is set first, as UpdateListing reads it to take components off their
        // lists.
        for (const auto& c : n->components) UpdateListing(*c);
        for (const auto& ch : n->children) stack.push_back(ch.get());
    }
    W().pendingNodes.push_back(node);
}

void Scene::Destroy(Component* c) {
    if (!c || c->destroyed) return;
    c->destroyed = true;
    UpdateListing(*c);
    // A component of a node already on its way out goes with the node.
    if (c->node && c->node->destroyed) return;
    W().pendingComponents.push_back(c);
}

void Scene::FlushDestroyed() {
    World& w = W();
    // Callbacks may destroy more objects; loop until nothing is pending.
    while (!w.pendingComponents.empty() || !w.pendingNodes.empty()) {
        std::vector<Component*> comps;
        // Swapped out, so callbacks can queue more components without disturbing this loop.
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
        // Hand the buffer back, so a frame that destroys a component allocates nothing.
        comps.clear();
        if (w.pendingComponents.empty()) w.pendingComponents.swap(comps);
        std::vector<Node*> nodes;
        nodes.swap(w.pendingNodes);
        // A node whose ancestor is also going is torn down and freed with that ancestor.
        std::vector<Node*> tops;
        // If P and its child C are both queued, C finds P among its ancestors and only P enters
        // tops. Were both handled, C could be used after P had freed it.
        for (Node* n : nodes) {
            bool covered = false;
            for (Node* p = n->parent; p && !covered; p = p->parent)
                covered = std::find(nodes.begin(), nodes.end(), p) != nodes.end();
            if (!covered && std::find(tops.begin(), tops.end(), n) == tops.end()) tops.push_back(n);
        }
        for (Node* n : tops) {
            std::vector<Component*> calls;
            Teardown(n, calls);
            // The whole subtree is disabled before the first OnDestroy runs.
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
        // "UI/Panel" looks for "Panel" under each root named "UI" until one has it.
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
    // UnloadWorld looks at this flag on roots only, so it goes on the topmost ancestor.
    n->persistent = true;
}

void Scene::UnloadWorld() {
    // Destroy leaves the roots list alone, so the loop's iterators hold; the erasing happens in
    // the flush.
    for (const auto& r : W().roots)
        if (!r->persistent) Destroy(r.get());
    FlushDestroyed();
    // Raised after the flush, so listeners run with the old nodes already gone.
    WorldChanged()();
}

Event<>& Scene::WorldChanged() {
    static Event<> e;
    return e;
}

// Persistent roots go too, and WorldChanged is not raised.
void Scene::DestroyAll() {
    World& w = W();
    for (const auto& r : w.roots) Destroy(r.get());
    FlushDestroyed();
    w.roots.clear();
    w.pendingNodes.clear();
    w.pendingComponents.clear();
}

}  // namespace lumo
