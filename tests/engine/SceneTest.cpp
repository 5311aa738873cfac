/*
 * Checks the scene tree's rules without rendering: when component callbacks run, when destruction
 * takes effect, how nodes are found and moved, and in which order components count. Probe
 * components write each callback into one shared log, and tests compare that log with the exact
 * sequence expected. Two parameterised tests check faster answers against a full walk of the tree:
 * Scene::Listed against Scene::Collect, and Scene::TreeOrder against positions in the walk. Scene
 * and log are both global, so the fixture resets them before a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace lumo {
namespace {

// The log shared by all probes, in call order. Tests that care only about later events clear it
// once their scene is built, since adding a component already logs.
std::vector<std::string> calls;

// Logs "tag.Callback" for each lifecycle callback, so one vector shows both what ran and in which
// order across several components.
class Probe : public Component {
public:
    explicit Probe(std::string t) : tag(std::move(t)) {}
    void Awake() override { calls.push_back(tag + ".Awake"); }
    void OnEnable() override { calls.push_back(tag + ".OnEnable"); }
    void Update() override { calls.push_back(tag + ".Update"); }
    void OnDisable() override { calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(tag + ".OnDestroy"); }
    std::string tag;
};

// Destroys a target node from its own Update, and spawns a node on its first frame.
class Destroyer : public Component {
public:
    // Reset once destruction is requested, so the request is made a single time and no pointer to
    // the dying node is kept.
    Node* target = nullptr;
    bool spawn = false;
    void Update() override {
        if (target) {
            Scene::Destroy(target);
            target = nullptr;
        }
        if (spawn) {
            // Cleared so that later frames do not spawn again.
            spawn = false;
            Node::Create("Spawned")->AddComponent<Probe>("spawned");
        }
    }
};

// A listed kind, a subclass that counts as it, and a component that is not of it.
class Marker : public Component {
public:
    using ListedKind = Marker;
    // The tag identifies a marker in the sorted lists that ListingTest compares.
    explicit Marker(std::string t) : tag(std::move(t)) {}
    std::string tag;
};
// Inherits ListedKind as well as the constructor, so its instances are listed as Marker.
class SubMarker : public Marker {
public:
    using Marker::Marker;
};
// Has no ListedKind of its own. It serves as the component that must not count as a Marker, and as
// the neutral item whose position the tree-order tests compare.
class Plain : public Component {};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying nodes may still log through their probes, so the log is cleared after this,
        // not before.
        Scene::DestroyAll();
        calls.clear();
    }
    void TearDown() override { Scene::DestroyAll(); }
};

// Awake runs once in a component's life, while OnEnable and OnDisable come in pairs as the node is
// switched off and on.
TEST_F(SceneTest, LifecycleOrderThroughActivationAndDestruction) {
    Node* n = Node::Create("A");
    n->AddComponent<Probe>("p");
    Scene::Update();
    n->SetActive(false);
    Scene::Update();  // inactive: no Update
    n->SetActive(true);
    // The node is hidden from Find at once, but OnDestroy waits for the Update below, which must
    // not call p.Update any more.
    Scene::Destroy(n);
    EXPECT_EQ(Scene::Find("A"), nullptr) << "a destroyed node is no longer found";
    Scene::Update();
    const std::vector<std::string> want = {"p.Awake", "p.OnEnable", "p.Update", "p.OnDisable",
                                           "p.OnEnable", "p.OnDisable", "p.OnDestroy"};
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(Scene::Roots().empty());
}

// A component on an active node wakes as soon as it is added. Here the child is active itself, yet
// an inactive parent holds back both Awake and OnEnable, even across a frame.
TEST_F(SceneTest, InactiveParentDelaysAwakeUntilActivated) {
    Node* parent = Node::Create("P");
    parent->SetActive(false);
    Node* child = Node::Create("C", parent);
    child->AddComponent<Probe>("c");
    EXPECT_TRUE(calls.empty());
    Scene::Update();
    EXPECT_TRUE(calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

// Only the second frame logs an Update. Enabling again repeats OnEnable but not Awake.
TEST_F(SceneTest, DisabledComponentIsAwakeButNotEnabledOrUpdated) {
    Node* n = Node::Create("N");
    auto* p = n->AddComponent<Probe>("p");
    p->SetEnabled(false);
    Scene::Update();
    p->SetEnabled(true);
    Scene::Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable", "p.Update"}));
}

TEST_F(SceneTest, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
    // Made first so that its Update comes before the victim's in the tree; that is why no Update
    // of victim or child appears in the log.
    Node* killer = Node::Create("Killer");
    Node* victim = Node::Create("Victim");
    Node::Create("Child", victim)->AddComponent<Probe>("child");
    victim->AddComponent<Probe>("victim");
    killer->AddComponent<Destroyer>()->target = victim;
    // Drops the Awake and OnEnable entries logged while the scene was built.
    calls.clear();
    Scene::Update();
    // The victim's components stop updating once destruction is requested; children go first.
    const std::vector<std::string> want = {"child.OnDisable", "victim.OnDisable", "child.OnDestroy", "victim.OnDestroy"};
    // Both OnDisable calls come before the first OnDestroy, so no component is destroyed while
    // another of the subtree is still enabled.
    EXPECT_EQ(calls, want);
    EXPECT_EQ(Scene::Find("Victim"), nullptr);
    EXPECT_NE(Scene::Find("Killer"), nullptr);
}

TEST_F(SceneTest, DestroyingAParentAndItsChildInOneFrameTearsDownOnce) {
    // The second request hits a node already marked, or one whose child is. Either way the child
    // must log one OnDisable and one OnDestroy.
    for (bool parentFirst : {true, false}) {
        calls.clear();
        Node* parent = Node::Create("Parent");
        Node* child = Node::Create("Child", parent);
        child->AddComponent<Probe>("child");
        Scene::Destroy(parentFirst ? parent : child);
        Scene::Destroy(parentFirst ? child : parent);
        // Carries out the pending destruction without running a frame, so no Update is logged.
        Scene::FlushDestroyed();
        EXPECT_EQ(calls, (std::vector<std::string>{"child.Awake", "child.OnEnable", "child.OnDisable", "child.OnDestroy"}))
            << (parentFirst ? "parent first" : "child first");
        EXPECT_TRUE(Scene::Roots().empty());
    }
}

// Awake and OnEnable run inside AddComponent, even in the middle of a frame, but the component
// joins the update walk only with the following frame.
TEST_F(SceneTest, ComponentsAddedDuringUpdateStartNextFrame) {
    Node::Create("S")->AddComponent<Destroyer>()->spawn = true;
    Scene::Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"spawned.Awake", "spawned.OnEnable"}));
    Scene::Update();
    EXPECT_EQ(calls.back(), "spawned.Update");
}

TEST_F(SceneTest, DestroyingAComponentKeepsItsNode) {
    Node* n = Node::Create("N");
    auto* p = n->AddComponent<Probe>("p");
    Scene::Destroy(p);
    // The pointer is still valid here because the component is not freed until the frame's end.
    Scene::Destroy(p);  // twice is harmless
    Scene::Update();
    EXPECT_EQ(n->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(Scene::Find("N"), n);
}

// The tree is [App]/Canvas with Screens/Play and Modals below it. A path starts at a root, and
// each part must be a direct child of the one before.
TEST_F(SceneTest, LookupByPathAndName) {
    Node* root = Node::Create("[App]");
    Node* canvas = Node::Create("Canvas", root);
    Node* screens = Node::Create("Screens", canvas);
    Node* play = Node::Create("Play", screens);
    Node::Create("Modals", canvas);
    // A leading or doubled slash is ignored. A skipped level, a start below the root and an empty
    // path all find nothing.
    struct Case {
        const char* path;
        Node* want;
    } cases[] = {
        {"[App]", root},
        {"[App]/Canvas/Screens/Play", play},
        {"/[App]/Canvas/Screens", screens},
        {"[App]/Canvas//Screens/Play", play},
        {"[App]/Screens", nullptr},
        {"Canvas", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(Scene::Find(c.path), c.want) << c.path;
    // On a node the path starts at its children, while FindByName looks at any depth and takes no
    // path.
    EXPECT_EQ(canvas->Find("Screens/Play"), play);
    EXPECT_EQ(Scene::FindByName("Play"), play);
    EXPECT_EQ(Scene::FindByName("Missing"), nullptr);
}

TEST_F(SceneTest, PersistentRootSurvivesUnloadingTheWorld) {
    Node* app = Node::Create("[App]");
    Node::Create("Inner", app)->AddComponent<Probe>("inner");
    // Inner is passed but [App] is what survives, with everything below it.
    Scene::MarkPersistent(Scene::Find("[App]/Inner"));  // marks the root it belongs to
    Node::Create("Level")->AddComponent<Probe>("level");
    calls.clear();
    Scene::UnloadWorld();
    // Both callbacks are logged without a frame in between, so UnloadWorld finishes the teardown
    // itself; the persistent probe logs nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"level.OnDisable", "level.OnDestroy"}));
    EXPECT_EQ(Scene::Find("[App]/Inner"), app->Child(0));
    EXPECT_EQ(Scene::Find("Level"), nullptr);
}

TEST_F(SceneTest, SiblingsMoveToEitherEndKeepingTheOthersInOrder) {
    Node* parent = Node::Create("P");
    Node* a = Node::Create("A", parent);
    Node* b = Node::Create("B", parent);
    Node* c = Node::Create("C", parent);
    // Reads the children anew on each call and joins their names, so "CAB" means C first.
    const auto order = [&] {
        std::string s;
        for (int i = 0; i < parent->ChildCount(); ++i) s += parent->Child(i)->Name();
        return s;
    };
    c->SetAsFirstSibling();
    EXPECT_EQ(order(), "CAB");
    c->SetAsLastSibling();
    EXPECT_EQ(order(), "ABC");
    // A is first already, so the move must leave the order unchanged.
    a->SetAsFirstSibling();
    EXPECT_EQ(order(), "ABC");
    b->SetAsLastSibling();
    EXPECT_EQ(order(), "ACB");
    parent->SetAsFirstSibling();  // a root has no siblings: nothing happens
}

TEST_F(SceneTest, ReparentingKeepsLocalOrWorldTransform) {
    Node* a = Node::Create("A");
    a->localPosition = {10, 5, 0};
    a->localScale = {2, 2, 1};
    Node* b = Node::Create("B");
    b->localPosition = {1, 1, 0};
    // Keeping the world position means solving for the local one: x = (1 - 10) / 2 = -4.5 under a
    // parent at 10 with scale 2.
    b->SetParent(a, true);
    EXPECT_NEAR(b->Position().x, 1, 1e-5);
    EXPECT_NEAR(b->localPosition.x, -4.5f, 1e-5);
    Node* c = Node::Create("C");
    c->localPosition = {1, 1, 0};
    // Here the local position is kept, so the world position moves: 10 + 2 x 1 = 12.
    c->SetParent(a, false);
    EXPECT_NEAR(c->Position().x, 12, 1e-5);
    // C is already a child of A, so the call must leave A a root.
    a->SetParent(c);  // a cycle is refused
    EXPECT_EQ(a->Parent(), nullptr);
}

// The kind's list against the tree: Listed must hold exactly what a walk of the tree finds live.
struct ListingCase {
    const char* name;
    // Builds on the scene "Root/A/B" (marker "a" on A, "b" on B, "root" on Root, a Plain on A) and
    // changes it; returns without flushing, so deferred destruction is seen before the frame ends.
    std::function<void(Node* root, Node* a, Node* b)> change;
    // What must be live right after the change, before any flush. A marker under an inactive or
    // dying node, or a disabled one, does not belong here.
    std::vector<std::string> live;  // tags, sorted
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class ListingTest : public SceneTest, public ::testing::WithParamInterface<ListingCase> {};

// Sorting removes the order from the comparison, since only membership matters, but duplicates
// stay visible: a marker listed twice gives its tag twice.
std::vector<std::string> Tags(const std::vector<Marker*>& v) {
    std::vector<std::string> t;
    for (const Marker* m : v) t.push_back(m->tag);
    std::sort(t.begin(), t.end());
    return t;
}

// Compares the maintained list with a fresh walk at two moments, with destruction still pending
// and after it is carried out, then checks that the list empties with the scene.
TEST_P(ListingTest, ListedMatchesTheLiveComponentsOfTheTree) {
    Node* root = Node::Create("Root");
    Node* a = Node::Create("A", root);
    Node* b = Node::Create("B", a);
    root->AddComponent<Marker>("root");
    a->AddComponent<Marker>("a");
    a->AddComponent<Plain>();
    b->AddComponent<SubMarker>("b");
    GetParam().change(root, a, b);
    std::vector<Marker*> listed, walked;
    Scene::Listed(listed);
    Scene::Collect(walked);
    EXPECT_EQ(Tags(listed), GetParam().live);
    EXPECT_EQ(Tags(walked), GetParam().live) << "the tree walk agrees";
    Scene::FlushDestroyed();
    // Both calls refill the vectors used above, so they must replace the old contents and not
    // append to them.
    Scene::Listed(listed);
    Scene::Collect(walked);
    EXPECT_EQ(Tags(listed), Tags(walked)) << "and still after the frame's destructions";
    Scene::DestroyAll();
    Scene::Listed(listed);
    EXPECT_TRUE(listed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scene, ListingTest,
    ::testing::Values(
        ListingCase{"Added", [](Node*, Node*, Node*) {}, {"a", "b", "root"}},
        ListingCase{"AddedToAnInactiveNode",
                    [](Node*, Node*, Node* b) {
                        // B is off when "late" arrives, so neither it nor the existing "b" may be
                        // listed.
                        b->SetActive(false);
                        b->AddComponent<Marker>("late");
                    },
                    {"a", "root"}},
        ListingCase{"AddedUnderAnInactiveParentThenActivated",
                    [](Node*, Node* a, Node* b) {
                        // Switching A off takes "a" and "b" out of the list. Switching it on must
                        // bring them back and also add "late", which arrived in between.
                        a->SetActive(false);
                        b->AddComponent<Marker>("late");
                        a->SetActive(true);
                    },
                    {"a", "b", "late", "root"}},
        ListingCase{"Disabled",
                    [](Node*, Node* a, Node*) { a->GetComponent<Marker>()->SetEnabled(false); },
                    {"b", "root"}},
        ListingCase{"DisabledAndEnabledAgain",
                    [](Node*, Node* a, Node*) {
                        // A leftover entry from before the disabling would show up as a second
                        // "a".
                        a->GetComponent<Marker>()->SetEnabled(false);
                        a->GetComponent<Marker>()->SetEnabled(true);
                    },
                    {"a", "b", "root"}},
        ListingCase{"ParentDeactivated", [](Node*, Node* a, Node*) { a->SetActive(false); }, {"root"}},
        ListingCase{"ComponentDestroyed",
                    [](Node*, Node*, Node* b) { Scene::Destroy(b->GetComponent<Marker>()); },
                    {"a", "root"}},
        ListingCase{"SubtreeDestroyed", [](Node*, Node* a, Node*) { Scene::Destroy(a); }, {"root"}},
        ListingCase{"ReparentedUnderAnInactiveNode",
                    [](Node*, Node*, Node* b) {
                        // B stays active itself; only its new parent takes it out of the list.
                        Node* off = Node::Create("Off");
                        off->SetActive(false);
                        b->SetParent(off);
                    },
                    {"a", "root"}},
        ListingCase{"ReparentedFromAnInactiveParentToARoot",
                    [](Node*, Node* a, Node* b) {
                        // The opposite move: leaving the inactive parent makes "b" live again
                        // while "a" stays out.
                        a->SetActive(false);
                        b->SetParent(nullptr);
                    },
                    {"b", "root"}},
        ListingCase{"ReparentedUnderANodeBeingDestroyed",
                    [](Node* root, Node*, Node* b) {
                        // Going is still in the tree because its destruction is pending, yet B
                        // must stop being live as soon as it is moved there.
                        Node* going = Node::Create("Going", root);
                        Scene::Destroy(going);
                        b->SetParent(going);
                    },
                    {"a", "root"}},
        ListingCase{"DisabledInsideAnInactiveParentThenActivated",
                    [](Node*, Node* a, Node* b) {
                        // Activating A must bring back "a" but skip "b", which was disabled while
                        // it was out of the list.
                        a->SetActive(false);
                        b->GetComponent<Marker>()->SetEnabled(false);
                        a->SetActive(true);
                    },
                    {"a", "root"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Type queries must work through the engine's own Is and GetComponent, for the exact type and for
// the listed base kind.
TEST_F(SceneTest, AKindIsFoundWithoutRttiAndItsSubclassesCount) {
    Node* n = Node::Create("N");
    n->AddComponent<Plain>();
    auto* sub = n->AddComponent<SubMarker>("sub");
    EXPECT_EQ(n->GetComponent<Marker>(), sub);
    EXPECT_EQ(n->GetComponent<SubMarker>(), sub) << "a subclass is still found by its own type";
    EXPECT_TRUE(sub->Is<Marker>());
    // Index 0 is the Plain, which was added first.
    EXPECT_FALSE(n->Components()[0]->Is<Marker>());
    Scene::Destroy(sub);
    // Holds before any flush: a component marked for destruction is already hidden from
    // GetComponent.
    EXPECT_EQ(n->GetComponent<Marker>(), nullptr);
}

struct TreeOrderCase {
    const char* name;
    // On roots R1 (children X, Y; Y has child Z) and R2; returns the two components compared.
    std::function<std::pair<Component*, Component*>(Node* r1, Node* x, Node* y, Node* z, Node* r2)> pick;
    // Whether the first of the pair comes before the second in the tree; the cases return the pair
    // in an order that is often not the order of creation.
    bool before;
};

void PrintTo(const TreeOrderCase& c, std::ostream* os) { *os << c.name; }

class TreeOrderTest : public SceneTest, public ::testing::WithParamInterface<TreeOrderCase> {};

TEST_P(TreeOrderTest, FollowsTheDepthFirstWalk) {
    Node* r1 = Node::Create("R1");
    Node* x = Node::Create("X", r1);
    Node* y = Node::Create("Y", r1);
    Node* z = Node::Create("Z", y);
    Node* r2 = Node::Create("R2");
    auto [first, second] = GetParam().pick(r1, x, y, z, r2);
    EXPECT_EQ(Scene::TreeOrder(*first, *second), GetParam().before);
    // Swapping the arguments must flip the answer, so two different components never tie.
    EXPECT_EQ(Scene::TreeOrder(*second, *first), !GetParam().before);
    // The walk the frame's Update makes is the reference.
    std::vector<Plain*> walk;
    // Only the components made by pick are of type Plain, so the walk holds just the compared
    // ones.
    Scene::Collect(walk);
    // The index in the walk serves as the component's position.
    const auto at = [&](Component* c) { return std::find(walk.begin(), walk.end(), c) - walk.begin(); };
    EXPECT_EQ(at(first) < at(second), GetParam().before);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, TreeOrderTest,
    ::testing::Values(
        TreeOrderCase{"SameNodeInAddingOrder",
                      [](Node*, Node* x, Node*, Node*, Node*) {
                          // The older component is returned second, so the right answer is false:
                          // on one node, adding order decides.
                          auto* p = x->AddComponent<Plain>();
                          return std::pair<Component*, Component*>{x->AddComponent<Plain>(), p};
                      },
                      false},
        TreeOrderCase{"SiblingsAddedInReverse",
                      [](Node*, Node* x, Node* y, Node*, Node*) {
                          // Y gets its component first, but X is the earlier sibling, so age must
                          // not count between nodes.
                          auto* late = y->AddComponent<Plain>();
                          return std::pair<Component*, Component*>{x->AddComponent<Plain>(), late};
                      },
                      true},
        TreeOrderCase{"AncestorBeforeDescendant",
                      [](Node*, Node*, Node*, Node* z, Node*) {
                          // The pair is the component on Z and then one on its parent Y; a
                          // parent's components come before those of its children.
                          auto* deep = z->AddComponent<Plain>();
                          return std::pair<Component*, Component*>{deep, z->Parent()->AddComponent<Plain>()};
                      },
                      false},
        TreeOrderCase{"CousinsAtDifferentDepths",
                      [](Node*, Node* x, Node*, Node* z, Node*) {
                          // X is one level below the root and Z two. The walk finishes X before it
                          // enters Y, so depth itself does not matter.
                          auto* deep = z->AddComponent<Plain>();
                          return std::pair<Component*, Component*>{x->AddComponent<Plain>(), deep};
                      },
                      true},
        TreeOrderCase{"AfterMovingToTheFront",
                      [](Node*, Node* x, Node* y, Node*, Node*) {
                          auto* a = x->AddComponent<Plain>();
                          auto* b = y->AddComponent<Plain>();
                          // After the move Y precedes X, so an order remembered from creation
                          // would give the wrong answer.
                          y->SetAsFirstSibling();
                          return std::pair<Component*, Component*>{a, b};
                      },
                      false},
        TreeOrderCase{"RootsInOrder",
                      [](Node* r1, Node*, Node*, Node*, Node* r2) {
                          // The component on R2 is older, yet R1 is the earlier root and so its
                          // component comes first.
                          auto* b = r2->AddComponent<Plain>();
                          return std::pair<Component*, Component*>{r1->AddComponent<Plain>(), b};
                      },
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo
