#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace lumo {
namespace {

std::vector<std::string> calls;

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
    Node* target = nullptr;
    bool spawn = false;
    void Update() override {
        if (target) {
            Scene::Destroy(target);
            target = nullptr;
        }
        if (spawn) {
            spawn = false;
            Node::Create("Spawned")->AddComponent<Probe>("spawned");
        }
    }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::DestroyAll();
        calls.clear();
    }
    void TearDown() override { Scene::DestroyAll(); }
};

TEST_F(SceneTest, LifecycleOrderThroughActivationAndDestruction) {
    Node* n = Node::Create("A");
    n->AddComponent<Probe>("p");
    Scene::Update();
    n->SetActive(false);
    Scene::Update();  // inactive: no Update
    n->SetActive(true);
    Scene::Destroy(n);
    EXPECT_EQ(Scene::Find("A"), nullptr) << "a destroyed node is no longer found";
    Scene::Update();
    const std::vector<std::string> want = {"p.Awake", "p.OnEnable", "p.Update", "p.OnDisable",
                                           "p.OnEnable", "p.OnDisable", "p.OnDestroy"};
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(Scene::Roots().empty());
}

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
    Node* killer = Node::Create("Killer");
    Node* victim = Node::Create("Victim");
    Node::Create("Child", victim)->AddComponent<Probe>("child");
    victim->AddComponent<Probe>("victim");
    killer->AddComponent<Destroyer>()->target = victim;
    calls.clear();
    Scene::Update();
    // The victim's components stop updating once destruction is requested; children go first.
    const std::vector<std::string> want = {"child.OnDisable", "victim.OnDisable", "child.OnDestroy", "victim.OnDestroy"};
    EXPECT_EQ(calls, want);
    EXPECT_EQ(Scene::Find("Victim"), nullptr);
    EXPECT_NE(Scene::Find("Killer"), nullptr);
}

TEST_F(SceneTest, DestroyingAParentAndItsChildInOneFrameTearsDownOnce) {
    for (bool parentFirst : {true, false}) {
        calls.clear();
        Node* parent = Node::Create("Parent");
        Node* child = Node::Create("Child", parent);
        child->AddComponent<Probe>("child");
        Scene::Destroy(parentFirst ? parent : child);
        Scene::Destroy(parentFirst ? child : parent);
        Scene::FlushDestroyed();
        EXPECT_EQ(calls, (std::vector<std::string>{"child.Awake", "child.OnEnable", "child.OnDisable", "child.OnDestroy"}))
            << (parentFirst ? "parent first" : "child first");
        EXPECT_TRUE(Scene::Roots().empty());
    }
}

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
    Scene::Destroy(p);  // twice is harmless
    Scene::Update();
    EXPECT_EQ(n->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(Scene::Find("N"), n);
}

TEST_F(SceneTest, LookupByPathAndName) {
    Node* root = Node::Create("[App]");
    Node* canvas = Node::Create("Canvas", root);
    Node* screens = Node::Create("Screens", canvas);
    Node* play = Node::Create("Play", screens);
    Node::Create("Modals", canvas);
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
    EXPECT_EQ(canvas->Find("Screens/Play"), play);
    EXPECT_EQ(Scene::FindByName("Play"), play);
    EXPECT_EQ(Scene::FindByName("Missing"), nullptr);
}

TEST_F(SceneTest, PersistentRootSurvivesUnloadingTheWorld) {
    Node* app = Node::Create("[App]");
    Node::Create("Inner", app)->AddComponent<Probe>("inner");
    Scene::MarkPersistent(Scene::Find("[App]/Inner"));  // marks the root it belongs to
    Node::Create("Level")->AddComponent<Probe>("level");
    calls.clear();
    Scene::UnloadWorld();
    EXPECT_EQ(calls, (std::vector<std::string>{"level.OnDisable", "level.OnDestroy"}));
    EXPECT_EQ(Scene::Find("[App]/Inner"), app->Child(0));
    EXPECT_EQ(Scene::Find("Level"), nullptr);
}

TEST_F(SceneTest, SiblingsMoveToEitherEndKeepingTheOthersInOrder) {
    Node* parent = Node::Create("P");
    Node* a = Node::Create("A", parent);
    Node* b = Node::Create("B", parent);
    Node* c = Node::Create("C", parent);
    const auto order = [&] {
        std::string s;
        for (int i = 0; i < parent->ChildCount(); ++i) s += parent->Child(i)->Name();
        return s;
    };
    c->SetAsFirstSibling();
    EXPECT_EQ(order(), "CAB");
    c->SetAsLastSibling();
    EXPECT_EQ(order(), "ABC");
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
    b->SetParent(a, true);
    EXPECT_NEAR(b->Position().x, 1, 1e-5);
    EXPECT_NEAR(b->localPosition.x, -4.5f, 1e-5);
    Node* c = Node::Create("C");
    c->localPosition = {1, 1, 0};
    c->SetParent(a, false);
    EXPECT_NEAR(c->Position().x, 12, 1e-5);
    a->SetParent(c);  // a cycle is refused
    EXPECT_EQ(a->Parent(), nullptr);
}

}  // namespace
}  // namespace lumo
