/*
 * Pins down the order in which component lookups return results, what Instantiate copies, and how
 * the component registry and the layer range treat bad input. The tests build small trees inside a
 * World and mostly compare labels read through IMarker, so they also cover searches by an
 * interface that is not itself a component. Linker carries handles through a copy and notes in
 * Awake whether they were already remapped. Where input is refused or a component is skipped,
 * LogCapture checks that this was logged.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using engine::GameObject;
using engine::Handle;
using engine::World;

struct IMarker {
  virtual ~IMarker() = default;
  virtual std::string Label() const = 0;
};

struct Marker : engine::ClonableComponent<Marker>, IMarker {
  // AddComponentByName receives just a name, so a registered type must be constructible without
  // arguments.
  Marker() = default;
  explicit Marker(std::string label) : m_label(std::move(label)) {}
  std::string Label() const override { return m_label; }
  std::string m_label;
};

struct Other : engine::ClonableComponent<Other> {};

// Holds handles into its own hierarchy and outside it, to check the remap after Instantiate.
struct Linker : engine::ClonableComponent<Linker> {
  Handle<GameObject> m_inside;
  Handle<GameObject> m_outside;
  Handle<IMarker> m_marker;
  // -1 means Awake has not run, 0 that m_inside already pointed at this component's own object
  // when it ran, and 1 that it still pointed elsewhere.
  int m_awakeSawRemapped = -1;
  // Apply redirects a handle whose target was copied to the copy and leaves a handle to anything
  // outside the hierarchy as it was, so every handle can be passed through without sorting them
  // first.
  void RemapReferences(const engine::ObjectRemap& remap) override {
    remap.Apply(m_inside);
    remap.Apply(m_outside);
    remap.Apply(m_marker);
  }
  void Awake() override { m_awakeSawRemapped = m_inside.Get() == GetGameObject() ? 0 : 1; }
};

// Derives from Component directly instead of ClonableComponent, so Instantiate leaves it out of
// the copy and logs a warning.
struct NotClonable : engine::Component {};

std::vector<std::string> Labels(const std::vector<IMarker*>& markers) {
  std::vector<std::string> out;
  for (const IMarker* m : markers) out.push_back(m->Label());
  return out;
}

// root(r1, r2) -> a(a1) -> a/x(x1); root -> b[inactive](b1); root -> c(c1)
struct Tree {
  World world;
  // Members are initialised in declaration order, so world has to come first and each parent
  // before its children.
  GameObject& root = world.CreateGameObject("root");
  GameObject& a = world.CreateGameObject("a", &root.GetTransform());
  GameObject& x = world.CreateGameObject("x", &a.GetTransform());
  GameObject& b = world.CreateGameObject("b", &root.GetTransform());
  GameObject& c = world.CreateGameObject("c", &root.GetTransform());
  Tree() {
    root.AddComponent<Marker>("r1");
    root.AddComponent<Other>();
    root.AddComponent<Marker>("r2");
    a.AddComponent<Marker>("a1");
    x.AddComponent<Marker>("x1");
    b.AddComponent<Marker>("b1");
    c.AddComponent<Marker>("c1");
    b.SetActive(false);
  }
};

TEST(Lookup, OrderTable) {
  Tree t;
  EXPECT_EQ(t.root.GetComponent<IMarker>()->Label(), "r1");
  EXPECT_EQ(Labels(t.root.GetComponents<IMarker>()), (std::vector<std::string>{"r1", "r2"}));
  // x1 comes before c1 because the whole subtree of a is visited before the next sibling; b1 is
  // missing because b is inactive.
  EXPECT_EQ(Labels(t.root.GetComponentsInChildren<IMarker>()),
            (std::vector<std::string>{"r1", "r2", "a1", "x1", "c1"}));
  EXPECT_EQ(Labels(t.root.GetComponentsInChildren<IMarker>(true)),
            (std::vector<std::string>{"r1", "r2", "a1", "x1", "b1", "c1"}));
  EXPECT_EQ(t.a.GetComponentInChildren<IMarker>()->Label(), "a1");
  // The inactive filter applies even to the object the search starts from.
  EXPECT_EQ(t.b.GetComponentInChildren<IMarker>(), nullptr);
  EXPECT_EQ(t.b.GetComponentInChildren<IMarker>(true)->Label(), "b1");
  // Neither x nor a has an Other, so the search climbs to root. It starts at the object itself,
  // which is why the next line yields x1 and not a1.
  EXPECT_EQ(t.x.GetComponentInParent<Other>(), t.root.GetComponent<Other>());
  EXPECT_EQ(t.x.GetComponentInParent<IMarker>()->Label(), "x1");
  EXPECT_EQ(t.world.FindObjectOfType<Other>(), t.root.GetComponent<Other>());
  // Tree holds six markers; the one on inactive b is not counted.
  EXPECT_EQ(t.world.FindObjectsOfType<Marker>().size(), 5u);

  // Disabled components are still found; lookups from a component forward to its object.
  Marker* a1 = t.a.GetComponent<Marker>();
  a1->SetEnabled(false);
  EXPECT_EQ(t.a.GetComponentInChildren<IMarker>()->Label(), "a1");
  EXPECT_EQ(a1->GetComponentInChildren<Marker>(), a1);
  EXPECT_EQ(a1->GetComponentInParent<Other>(), t.root.GetComponent<Other>());
}

TEST(Lookup, FirstInChildrenIsDepthFirstNotBreadthFirst) {
  World world;
  GameObject& root = world.CreateGameObject("root");
  GameObject& first = world.CreateGameObject("first", &root.GetTransform());
  GameObject& deep = world.CreateGameObject("deep", &first.GetTransform());
  GameObject& second = world.CreateGameObject("second", &root.GetTransform());
  // The shallower marker is added first, so neither insertion order nor a breadth-first walk would
  // give "deep": second sits one level below root, deep two levels.
  second.AddComponent<Marker>("second");
  deep.AddComponent<Marker>("deep");
  EXPECT_EQ(root.GetComponentInChildren<IMarker>()->Label(), "deep");
}

TEST(Instantiate, CopiesHierarchyValuesAndGivesNewIds) {
  Tree t;
  t.root.SetTag("Player");
  t.root.SetLayer(11);
  t.a.GetTransform().SetLocalPosition({1, 2, 3});
  t.a.GetTransform().SetLocalScale({1, 2, 1});
  t.c.GetComponent<Marker>()->SetEnabled(false);

  // glm::quat takes w first, so this is the identity rotation. Position and rotation given here
  // replace those of the template root, while its children keep their local values.
  GameObject& copy = t.world.Instantiate(t.root, nullptr, {5, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_NE(copy.GetInstanceID(), t.root.GetInstanceID());
  EXPECT_EQ(copy.GetName(), "root");
  EXPECT_EQ(copy.GetTag(), "Player");
  EXPECT_EQ(copy.GetLayer(), 11);
  EXPECT_EQ(copy.GetTransform().GetPosition(), glm::vec3(5, 0, 0));
  ASSERT_EQ(copy.GetTransform().ChildCount(), 3);
  GameObject* a = copy.GetTransform().Find("a") ? &copy.GetTransform().Find("a")->GetGameObject() : nullptr;
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, &t.a);
  EXPECT_EQ(a->GetTransform().GetLocalPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(a->GetTransform().GetLocalScale(), glm::vec3(1, 2, 1));
  EXPECT_FALSE(copy.GetTransform().Find("b")->GetGameObject().ActiveSelf());
  EXPECT_EQ(Labels(copy.GetComponentsInChildren<IMarker>(true)),
            (std::vector<std::string>{"r1", "r2", "a1", "x1", "b1", "c1"}));
  EXPECT_FALSE(copy.GetTransform().Find("c")->GetGameObject().GetComponent<Marker>()->GetEnabled());
  EXPECT_NE(copy.GetComponent<Marker>(), t.root.GetComponent<Marker>());
  EXPECT_EQ(copy.GetComponent<Marker>()->GetGameObject(), &copy);
  EXPECT_EQ(t.world.Roots().size(), 2u);
  // The template is untouched.
  EXPECT_EQ(t.root.GetTransform().ChildCount(), 3);
  EXPECT_EQ(t.root.GetTransform().GetPosition(), glm::vec3(0, 0, 0));
}

TEST(Instantiate, NestedTemplateWithoutParentAppearsAtItsWorldPose) {
  Tree t;
  const glm::quat yaw90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  t.root.GetTransform().SetPositionAndRotation({10, 0, 0}, yaw90);
  t.root.GetTransform().SetLocalScale({2, 2, 2});
  // Traced through root: scale 2 makes (0, 0, 2), the yaw turns that into (2, 0, 0), and root's
  // position adds 10 on x.
  t.a.GetTransform().SetLocalPosition({0, 0, 1});  // world (12, 0, 0): forward is +x

  GameObject& copy = t.world.Instantiate(t.a);
  EXPECT_EQ(copy.GetTransform().GetParent(), nullptr);
  const glm::vec3 position = copy.GetTransform().GetPosition();
  EXPECT_NEAR(position.x, 12.0f, 1e-4f);
  EXPECT_NEAR(position.y, 0.0f, 1e-4f);
  EXPECT_NEAR(position.z, 0.0f, 1e-4f);
  // q and -q describe the same rotation, so the dot product may be 1 or -1; hence the absolute
  // value.
  EXPECT_NEAR(std::abs(glm::dot(copy.GetTransform().GetRotation(), yaw90)), 1.0f, 1e-5f);
  EXPECT_EQ(copy.GetTransform().GetLocalScale(), glm::vec3(2, 2, 2));
  // Children keep their local values.
  ASSERT_EQ(copy.GetTransform().ChildCount(), 1);
  EXPECT_EQ(copy.GetTransform().GetChild(0)->GetLocalPosition(), t.x.GetTransform().GetLocalPosition());

  // Under a parent the local pose is kept instead.
  GameObject& under = t.world.Instantiate(t.a, &t.c.GetTransform());
  EXPECT_EQ(under.GetTransform().GetLocalPosition(), glm::vec3(0, 0, 1));
}

TEST(Instantiate, RemapsHandlesInsideTheCopyBeforeAwake) {
  World world;
  GameObject& outside = world.CreateGameObject("outside");
  GameObject& prefab = world.CreateGameObject("prefab");
  // Deactivated before the components are added, so Awake does not run on the template. The copy
  // starts inactive too, and its Awake runs in SetActive(true) below, after the handles were
  // remapped.
  prefab.SetActive(false);
  auto* linker = prefab.AddComponent<Linker>();
  auto* marker = prefab.AddComponent<Marker>("m");
  linker->m_inside = &prefab;
  linker->m_outside = &outside;
  linker->m_marker = marker;

  GameObject& copy = world.Instantiate(prefab);
  EXPECT_FALSE(copy.ActiveSelf());
  copy.SetActive(true);
  auto* copied = copy.GetComponent<Linker>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->m_inside.Get(), &copy);
  EXPECT_EQ(copied->m_outside.Get(), &outside);
  EXPECT_EQ(copied->m_marker.Get(), copy.GetComponent<IMarker>());
  EXPECT_EQ(copied->m_awakeSawRemapped, 0);
  EXPECT_EQ(linker->m_awakeSawRemapped, -1) << "the inactive template never woke";
}

TEST(Instantiate, UnderOwnTemplateTerminatesAndSkipsUnclonable) {
  engine::LogCapture capture;
  World world;
  GameObject& prefab = world.CreateGameObject("prefab");
  world.CreateGameObject("child", &prefab.GetTransform());
  prefab.AddComponent<NotClonable>();
  prefab.AddComponent<Marker>("kept");
  // The copy becomes a child of the very object being copied. It must not be picked up as one more
  // child to copy: it ends with one child, while the template has two, the old child and the copy.
  GameObject& copy = world.Instantiate(prefab, &prefab.GetTransform());
  EXPECT_EQ(copy.GetTransform().GetParent(), &prefab.GetTransform());
  EXPECT_EQ(copy.GetTransform().ChildCount(), 1);
  EXPECT_EQ(prefab.GetTransform().ChildCount(), 2);
  // Just the "kept" marker is counted; NotClonable was skipped, and the transform is not part of
  // this count.
  EXPECT_EQ(copy.ComponentCount(), 1);
  EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1);
}

TEST(ComponentRegistry, CreatesByNameAndReportsUnknown) {
  engine::LogCapture capture;
  engine::ComponentRegistry::Register<Marker>("CoreTestMarker");
  World world;
  GameObject& go = world.CreateGameObject("go");
  EXPECT_TRUE(engine::ComponentRegistry::Has("CoreTestMarker"));
  EXPECT_NE(dynamic_cast<Marker*>(go.AddComponentByName("CoreTestMarker")), nullptr);
  EXPECT_EQ(go.AddComponentByName("NoSuchComponent"), nullptr);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Unknown component type 'NoSuchComponent'"));
  // The registry is reached through static calls and is not tied to this World, so the name is
  // removed to keep it from leaking into other tests.
  EXPECT_TRUE(engine::ComponentRegistry::Unregister("CoreTestMarker"));
  EXPECT_FALSE(engine::ComponentRegistry::Has("CoreTestMarker"));
}

TEST(GameObject, LayerRangeAndDefaults) {
  engine::LogCapture capture;
  World world;
  GameObject& go = world.CreateGameObject("go");
  EXPECT_EQ(go.GetTag(), "Untagged");
  EXPECT_EQ(go.GetLayer(), 0);
  EXPECT_TRUE(go.SetLayer(31));
  // Layers run from 0 to 31. A refused value logs an error and leaves the current layer in place.
  EXPECT_FALSE(go.SetLayer(32));
  EXPECT_FALSE(go.SetLayer(-1));
  EXPECT_EQ(go.GetLayer(), 31);
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), 2);
  go.SetTag("Player");
  EXPECT_EQ(world.FindWithTag("Player"), &go);
  go.SetActive(false);
  EXPECT_EQ(world.FindWithTag("Player"), nullptr);
}

}  // namespace
