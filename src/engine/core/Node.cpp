/*
 * Builds the scene tree and tells components when they become live or stop being live. A node sits
 * in one owning list, its parent's children or the Scene's roots, and re-parenting moves it
 * between them. Attaching, activating and re-parenting lead to Awake, OnEnable and OnDisable, with
 * the awoken and liveNotified flags on the component preventing repeats. World transforms are
 * worked out from the parent chain on each request, so no cached matrix can go stale.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "shared/Log.h"

namespace lumo {

Node::Node(std::string n) : name(std::move(n)) {}

Node::~Node() = default;

Node* Node::Create(std::string name, Node* parent) {
    std::unique_ptr<Node> n(new Node(std::move(name)));
    Node* raw = n.get();
    if (parent && !parent->destroyed) {
        raw->parent = parent;
        parent->children.push_back(std::move(n));
    } else {
        if (parent) Log::Warning("[Scene] node '" + raw->name + "' created under a destroyed parent; made a root");
        Scene::AdoptRoot(std::move(n));
    }
    return raw;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent)
        if (!n->activeSelf || n->destroyed) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf == active) return;
    activeSelf = active;
    RefreshLive();
}

void Node::RefreshLive() {
    const bool nodeLive = ActiveInHierarchy();
    // Index loops: a callback may add components or children.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (nodeLive && !c->awoken && !c->destroyed) {
            // Set before the call, so a refresh set off from inside Awake does not run it a second
            // time.
            c->awoken = true;
            c->Awake();
        }
        const bool live = c->IsLive();
        if (live && !c->liveNotified) {
            // UpdateListing reads liveNotified, so the flag has to change first; OnEnable then
            // runs with the listing up to date.
            c->liveNotified = true;
            Scene::UpdateListing(*c);
            c->OnEnable();
        } else if (!live && c->liveNotified) {
            c->liveNotified = false;
            Scene::UpdateListing(*c);
            c->OnDisable();
        }
    }
    for (size_t i = 0; i < children.size(); ++i) children[i]->RefreshLive();
}

// On an inactive node no callback comes here; RefreshLive delivers them once the node becomes
// active. On a destroyed node the component is only stored and flagged, to be freed with the node.
void Node::Attach(std::unique_ptr<Component> c) {
    c->node = this;
    Component* raw = c.get();
    components.push_back(std::move(c));
    if (destroyed) {
        raw->destroyed = true;
        return;
    }
    if (ActiveInHierarchy()) {
        raw->awoken = true;
        raw->Awake();
        if (raw->IsLive() && !raw->liveNotified) {
            raw->liveNotified = true;
            Scene::UpdateListing(*raw);
            raw->OnEnable();
        }
    }
}

void Node::SetAsLastSibling() {
    if (!parent) return;
    auto& sib = parent->children;
    auto it = std::find_if(sib.begin(), sib.end(), [this](const auto& p) { return p.get() == this; });
    // For children A, B, C with this as A, the rotation gives B, C, A; the others keep their
    // order.
    std::rotate(it, it + 1, sib.end());
}

void Node::SetAsFirstSibling() {
    if (!parent) return;
    auto& sib = parent->children;
    auto it = std::find_if(sib.begin(), sib.end(), [this](const auto& p) { return p.get() == this; });
    std::rotate(sib.begin(), it, it + 1);
}

Node* Node::Child(int i) const {
    return i >= 0 && i < ChildCount() ? children[static_cast<size_t>(i)].get() : nullptr;
}

void Node::SetParent(Node* newParent, bool keepWorld) {
    if (newParent == parent) return;
    for (Node* p = newParent; p; p = p->parent) {
        if (p == this) {
            Log::Warning("[Scene] cannot parent '" + name + "' under itself or its own child");
            return;
        }
    }
    // Taken before the move, because it follows the old parent chain.
    const Matrix4 world = WorldMatrix();
    std::unique_ptr<Node> self;
    if (parent) {
        auto& sib = parent->children;
        auto it = std::find_if(sib.begin(), sib.end(), [this](const auto& p) { return p.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else {
        self = Scene::ReleaseRoot(this);
    }
    parent = newParent;
    if (newParent) {
        newParent->children.push_back(std::move(self));
    } else {
        Scene::AdoptRoot(std::move(self));
    }
    if (keepWorld) {
        // World equals parent times local, so the inverse of the new parent's matrix recovers
        // local; a root uses the identity.
        const Matrix4 local = (newParent ? newParent->WorldMatrix().Inverse() : Matrix4{}) * world;
        localPosition = {local.m[12], local.m[13], local.m[14]};
        // The first two columns are the scaled x and y axes: with m[0] = 0 and m[1] = 2, sx is 2
        // and the angle is atan2(2, 0), a quarter turn.
        const float sx = std::sqrt(local.m[0] * local.m[0] + local.m[1] * local.m[1]);
        const float sy = std::sqrt(local.m[4] * local.m[4] + local.m[5] * local.m[5]);
        localRotation = std::atan2(local.m[1], local.m[0]);
        localScale = {sx, sy, local.m[10]};
    }
    // The new ancestors may be active where the old ones were not, or the reverse.
    RefreshLive();
}

Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        // Empty parts are skipped, so "a//b" is the same as "a/b", and an empty path ends with cur
        // still at this and gives null.
        if (!part.empty()) {
            const Node* next = nullptr;
            for (const auto& ch : cur->children) {
                if (!ch->destroyed && ch->name == part) {
                    next = ch.get();
                    break;
                }
            }
            cur = next;
        }
        start = end + 1;
    }
    return cur == this ? nullptr : const_cast<Node*>(cur);
}

Node* Node::FindInChildren(std::string_view childName) {
    if (!destroyed && name == childName) return this;
    for (const auto& ch : children)
        if (Node* n = ch->FindInChildren(childName)) return n;
    return nullptr;
}

Matrix4 Node::LocalMatrix() const { return Matrix4::TRS(localPosition, localRotation, localScale); }

Matrix4 Node::WorldMatrix() const {
    Matrix4 m = LocalMatrix();
    // Each ancestor goes on the left, so the node's own transform applies first to a point.
    for (const Node* p = parent; p; p = p->parent) m = p->LocalMatrix() * m;
    return m;
}

Vec3 Node::Position() const {
    const Matrix4 m = WorldMatrix();
    return {m.m[12], m.m[13], m.m[14]};
}

void Node::SetPosition(Vec3 world) {
    localPosition = parent ? parent->WorldMatrix().Inverse().MultiplyPoint(world) : world;
}

}  // namespace lumo
