/*
 * Steps a real engine through frames and checks the order and timing of what it does: lifecycle
 * hooks, scene loads, cloning, deferred destruction, delayed calls, re-parenting and seeded random
 * draws. A typical case registers a scene builder, asks for the load and runs one frame, since the
 * scene is built inside that frame and its objects can be found only afterwards. Recorder turns
 * its hook calls into entries of one global list, which the tests compare with the expected
 * sequence. Cases outside the fixture make their own engine, queue or generators.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/DelayQueue.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

// Records its hooks; optionally requests a scene load from its first frame.
class Recorder : public BehaviourOf<Recorder> {
 public:
  // Assigned after AddComponent has returned. The create entries still carry it, because the hooks
  // of a scene being built run later than this assignment.
  std::string id;
  std::string loadOnFrame;
  Handle<SceneObject> self;
  Handle<SceneObject> outside;
  Handle<SceneObject> child;
  // Static, so it belongs to no scene; the scene load test uses it to show that replacing the
  // objects leaves class state alone.
  static inline int classWide = 0;

  // Every handle goes through the map, including outside: the map itself decides, and the clone
  // test expects it to redirect objects inside the cloned tree and leave others as they are.
  void RemapReferences(const ReferenceMap& m) override {
    m.Remap(self);
    m.Remap(outside);
    m.Remap(child);
  }

 protected:
  void OnCreate() override { g_events.push_back(id + ":create"); }
  void OnEnable() override { g_events.push_back(id + ":enable"); }
  void OnDisable() override { g_events.push_back(id + ":disable"); }
  void OnFirstFrame() override { g_events.push_back(id + ":first"); }
  void OnFrame() override {
    g_events.push_back(id + ":frame");
    // Clearing the name after the request makes it a one-time request; otherwise each later frame
    // would ask for the load again.
    if (!loadOnFrame.empty()) {
      GetEngine().LoadScene(loadOnFrame);
      loadOnFrame.clear();
    }
  }
};

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  // Gives the position of the first matching entry, or -1 when there is none, so a result of at
  // least 0 proves that the hook ran.
  int IndexOf(const std::string& e) const {
    for (std::size_t i = 0; i < g_events.size(); ++i) {
      if (g_events[i] == e) return static_cast<int>(i);
    }
    return -1;
  }
  Engine engine;
};

TEST_F(EngineFixture, AllFirstFrameHooksRunBeforeAnyPerFrameHook) {
  engine.RegisterScene("S", [](Scene& s) {
    for (const char* id : {"a", "b", "c"}) s.CreateObject(id)->AddComponent<Recorder>()->id = id;
  });
  engine.LoadScene("S");
  Step();
  // Create and enable come in pairs, object by object, but the first-frame hooks of all three
  // objects run before the first per-frame hook.
  const std::vector<std::string> expected = {"a:create", "a:enable", "b:create", "b:enable", "c:create", "c:enable",
                                             "a:first",  "b:first",  "c:first",  "a:frame",  "b:frame",  "c:frame"};
  EXPECT_EQ(g_events, expected);
  g_events.clear();
  Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:frame", "b:frame", "c:frame"}));
}

TEST_F(EngineFixture, SceneLoadTakesEffectInTheNextFrameAndClassStateSurvives) {
  engine.RegisterScene("One", [](Scene& s) {
    auto* r = s.CreateObject("one")->AddComponent<Recorder>();
    r->id = "one";
    r->loadOnFrame = "Two";
  });
  engine.RegisterScene("Two", [](Scene& s) { s.CreateObject("two")->AddComponent<Recorder>()->id = "two"; });
  engine.LoadScene("One");
  EXPECT_EQ(engine.CurrentScene().Name(), "");  // nothing happens before the frame
  Recorder::classWide = 42;
  // Scene One is built and ticked within this single frame; its frame hook then asks for Two,
  // which stays pending until the next frame.
  Step();
  EXPECT_EQ(engine.CurrentScene().Name(), "One");  // requested during this frame: still One
  EXPECT_EQ(engine.PendingSceneLoad(), "Two");
  Step();
  EXPECT_EQ(engine.CurrentScene().Name(), "Two");
  EXPECT_EQ(engine.CurrentScene().Find("one"), nullptr);
  EXPECT_NE(engine.CurrentScene().Find("two"), nullptr);
  EXPECT_EQ(Recorder::classWide, 42);
  EXPECT_LT(IndexOf("one:frame"), IndexOf("two:create"));
}

TEST_F(EngineFixture, CloneRemapsReferencesIntoItsOwnTreeOnly) {
  engine.RegisterScene("S", [](Scene& s) {
    SceneObject* other = s.CreateObject("other");
    SceneObject* root = s.CreateObject("root");
    SceneObject* kid = s.CreateObject("kid", root);
    kid->GetTransform().SetLocalPosition({1, 0, 0});
    auto* r = root->AddComponent<Recorder>();
    r->id = "orig";
    r->self = root;
    r->outside = other;
    r->child = kid;
  });
  engine.LoadScene("S");
  Step();
  SceneObject* root = engine.CurrentScene().Find("root");
  // The clone's root goes to x 5 and its child keeps the local offset of 1, hence the world x of 6
  // checked below.
  SceneObject* copy = engine.Instantiate(*root, {5, 0, 0}, Quat::Identity(), nullptr);
  auto* cr = copy->GetComponent<Recorder>();
  ASSERT_NE(cr, nullptr);
  EXPECT_EQ(cr->self.Get(), copy);
  EXPECT_EQ(cr->outside.Get(), engine.CurrentScene().Find("other"));
  ASSERT_NE(cr->child.Get(), nullptr);
  EXPECT_NE(cr->child.Get(), engine.CurrentScene().Find("root/kid"));
  EXPECT_EQ(&cr->child->GetTransform().Parent()->GetObject(), copy);
  EXPECT_FLOAT_EQ(cr->child->GetTransform().Position().x, 6.0f);
  // The clone's hooks ran at once; its first frame comes with the next frame.
  EXPECT_GE(IndexOf("orig:create"), 0);
  // The clone copies the id as well, so its create entry reads the same as the original's; the
  // second one is there without another Step.
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "orig:create"), 2);
}

TEST_F(EngineFixture, DestroyIsDeferredRepeatableAndHandlesReadAbsent) {
  engine.RegisterScene("S", [](Scene& s) {
    SceneObject* p = s.CreateObject("p");
    s.CreateObject("c", p)->AddComponent<Recorder>()->id = "c";
  });
  engine.LoadScene("S");
  Step();
  SceneObject* p = engine.CurrentScene().Find("p");
  Handle<SceneObject> hp = p;
  // The child is never destroyed by name; it has to go together with its parent.
  Handle<SceneObject> hc = engine.CurrentScene().Find("c");
  engine.Destroy(p);
  engine.Destroy(p);  // harmless
  EXPECT_TRUE(hp);    // still there until the end of the frame
  // Two different questions: the handle converts to true while the object still exists, but Alive
  // already says no once destruction has been asked for.
  EXPECT_FALSE(hp.Alive());
  Step();
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc);
  EXPECT_EQ(hc.Get(), nullptr);
  EXPECT_EQ(engine.CurrentScene().ObjectCount(), 0u);
  engine.Destroy(hc.Get());  // absent target: nothing happens
  Step();
}

TEST_F(EngineFixture, ActivationRunsEnableAndDisableHooks) {
  engine.RegisterScene("S", [](Scene& s) {
    SceneObject* p = s.CreateObject("p");
    p->SetActive(false);
    s.CreateObject("c", p)->AddComponent<Recorder>()->id = "c";
  });
  engine.LoadScene("S");
  Step();
  EXPECT_TRUE(g_events.empty());  // not created while inactive
  SceneObject* p = engine.CurrentScene().Find("p");
  // Create and enable run inside this call, with no frame in between; the first-frame hook waits
  // for the next frame.
  p->SetActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"c:create", "c:enable"}));
  Step();
  EXPECT_GE(IndexOf("c:first"), 0);
  p->SetActive(false);
  EXPECT_EQ(g_events.back(), "c:disable");
}

TEST_F(EngineFixture, IdleBehavioursSkipFrameHooksUntilWoken) {
  engine.RegisterScene("S", [](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>()->id = "a"; });
  engine.LoadScene("S");
  Step();
  auto* r = engine.CurrentScene().Find("a")->GetComponent<Recorder>();
  r->SetIdle(true);
  g_events.clear();
  Step(3);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(engine.TickingCount(), 0u);
  // Waking gives just a frame entry: the first-frame hook ran before idling and is not repeated.
  r->SetIdle(false);
  Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:frame"}));
  r->SetIdle(true);  // idle and back within one frame: listed once
  r->SetIdle(false);
  g_events.clear();
  Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:frame"}));
}

// A behaviour built on another: its look-ups find it as itself and as every base.
class Specialised : public ComponentOf<Specialised, Recorder> {};
// A component that is no behaviour; it is added ahead of Specialised so that a look-up for
// Behaviour has something to pass over.
class Plain : public ComponentOf<Plain> {};

TEST_F(EngineFixture, ComponentLookUpsFindTheClassAndItsBasesOnly) {
  engine.RegisterScene("s", [](Scene& s) {
    SceneObject* o = s.CreateObject("o");
    o->AddComponent<Plain>();
    o->AddComponent<Specialised>()->id = "special";
    s.CreateObject("p")->AddComponent<Recorder>()->id = "plain recorder";
  });
  engine.LoadScene("s");
  Step();
  SceneObject& o = *engine.CurrentScene().Find("o");
  SceneObject& p = *engine.CurrentScene().Find("p");
  EXPECT_EQ(o.GetComponent<Recorder>(), o.GetComponent<Specialised>());
  ASSERT_NE(o.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(o.GetComponent<Recorder>()->id, "special");
  EXPECT_EQ(static_cast<Component*>(o.GetComponent<Behaviour>()), static_cast<Component*>(o.GetComponent<Recorder>()))
      << "the first behaviour; the plain component before it is none";
  EXPECT_EQ(o.GetComponent<Component>(), static_cast<Component*>(o.GetComponent<Plain>()));
  EXPECT_EQ(p.GetComponent<Specialised>(), nullptr) << "a base is not its derived class";
  EXPECT_EQ(p.GetComponent<Plain>(), nullptr);
  EXPECT_NE(p.GetComponent<const Recorder>(), nullptr);
  // A destroyed component is no longer found; the next match is.
  engine.Destroy(o.GetComponent<Plain>());
  // No frame has passed since the destroy call, so the look-up must skip a component as soon as
  // its destruction is requested.
  EXPECT_EQ(o.GetComponent<Plain>(), nullptr);
  EXPECT_EQ(o.GetComponent<Component>(), static_cast<Component*>(o.GetComponent<Specialised>()));
}

TEST(DelayQueue, RunsOnceInTheFirstFrameAfterItsDelay) {
  Engine engine;
  engine.RegisterScene("S", [](Scene&) {});
  engine.LoadScene("S");
  // A frame of zero length loads the scene and leaves the clock at 0, so the times below count
  // from there.
  engine.Frame(0.0f);
  int runs = 0;
  std::int64_t ranAt = -1;
  // The delay is in milliseconds, the clock in microseconds: 100 ms is 100000, and 30 ms frames
  // step from 90000 to 120000. Twenty frames cover 600 ms, long enough to notice a second run.
  engine.Delays().Schedule(100, [&] {
    ++runs;
    ranAt = engine.GetTime().nowUs;
  });
  for (int i = 0; i < 20; ++i) engine.Frame(0.03f);  // 30 ms frames
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranAt, 120000);  // 90 ms is not enough; 120 ms is the first frame past 100
}

TEST(DelayQueue, OrderByDueTimeThenSchedulingAndLaterSchedulesWait) {
  DelayQueue q;
  std::vector<int> order;
  // The numbers pushed are the expected places in the run order: 10 ms comes before 50 ms, and the
  // two entries at 50 ms keep the order in which they were scheduled.
  q.Schedule(50, [&] { order.push_back(2); });
  q.Schedule(10, [&] { order.push_back(1); });
  q.Schedule(50, [&] {
    order.push_back(3);
    q.Schedule(0, [&] { order.push_back(4); });
  });
  q.RunDue(49000);
  EXPECT_EQ(order, (std::vector<int>{1}));
  q.RunDue(60000);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));  // the one scheduled while running waits
  // Same time again: the zero-delay entry was already due during the previous call, but an entry
  // added during a run is left to the next one, so a callback that reschedules itself cannot keep
  // one call going.
  q.RunDue(60000);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Transform, ParentingKeepsOrMovesWorldPlacement) {
  Engine engine;
  engine.RegisterScene("S", [](Scene&) {});
  engine.LoadScene("S");
  engine.Frame(0);
  Scene& s = engine.CurrentScene();
  SceneObject* base = s.CreateObject("base");
  base->GetTransform().SetLocalPosition({1, 1.75f, 0});
  base->GetTransform().SetLocalScale({8, 1, 2});
  SceneObject* block = s.CreateObject("block");
  block->GetTransform().SetPosition({0.5f, 3.0f, 0});
  block->GetTransform().SetLocalScale({2, 0.5f, 2});
  // Keeping the world placement means new local values: scale 2 / 8 = 0.25 in x, position (0.5 -
  // 1) / 8 = -0.0625 in x and 3 - 1.75 = 1.25 in y. These are exact in binary, so the checks can
  // use plain equality.
  block->GetTransform().SetParent(&base->GetTransform(), true);
  EXPECT_EQ(block->GetTransform().Position(), (Vec3{0.5f, 3.0f, 0}));
  EXPECT_EQ(block->GetTransform().WorldScale(), (Vec3{2, 0.5f, 2}));
  base->GetTransform().Translate({0.25f, 0, 0});  // the tower slides with the base
  EXPECT_FLOAT_EQ(block->GetTransform().Position().x, 0.75f);
  block->GetTransform().SetParent(nullptr, true);
  EXPECT_EQ(block->GetTransform().LocalScale(), (Vec3{2, 0.5f, 2}));
  SceneObject* kid = s.CreateObject("kid");
  kid->GetTransform().SetLocalPosition({1, 0, 0});
  kid->GetTransform().SetParent(&base->GetTransform(), false);  // local stays, world moves
  // The base stands at 1 + 0.25 = 1.25, and its x scale of 8 stretches the local offset of 1.
  EXPECT_FLOAT_EQ(kid->GetTransform().Position().x, 1.25f + 8.0f);
}

TEST(Random, FixedProcessSeedRepeatsAndDrawsStayInRange) {
  Random::SetProcessSeed(7);
  Random a;
  // The same seed is set again right before b is made, so that both generators begin at the same
  // point.
  Random::SetProcessSeed(7);
  Random b;
  Random::ClearProcessSeed();
  for (int i = 0; i < 100; ++i) {
    const int x = a.Range(0, 80);
    EXPECT_EQ(x, b.Range(0, 80));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 80);
  }
  Random c, d;  // unseeded: different streams
  bool differ = false;
  // Eight draws each, because a single pair could be equal by chance; one difference is enough.
  for (int i = 0; i < 8; ++i) differ |= c.Next() != d.Next();
  EXPECT_TRUE(differ);
}

}  // namespace

// What an index of a parent's children is kept by: every change to the set
// of children, their own placement or whether they have children of their
// own moves the stamp; the grandchildren's placement does not.
TEST(Transform, ChildrenStampFollowsTheChildren) {
  engine::Engine engine;
  engine.RegisterScene("S", [](engine::Scene&) {});
  engine.LoadScene("S");
  engine.Frame(0);
  engine::Scene& s = engine.CurrentScene();
  engine::Transform& parent = s.CreateObject("Parent")->GetTransform();
  engine::Transform& child = s.CreateObject("Child")->GetTransform();
  engine::Transform& grandchild = s.CreateObject("Grandchild")->GetTransform();
  grandchild.SetParent(&child, false);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool moves;
  };
  // The cases run in this order on the same three objects, each starting from the state the
  // previous one left: the child must have joined the parent before its moves count, and the
  // grandchild must be there before it can be lost.
  const Case cases[] = {
      {"a child comes", [&] { child.SetParent(&parent, false); }, true},
      {"a child moves",
       [&] {
         child.SetLocalPosition({0, 3, 0});
       },
       true},
      {"a child turns",
       [&] {
         child.SetLocalEulerAngles({0, 0, 10});
       },
       true},
      {"a child grows",
       [&] {
         child.SetLocalScale({2, 2, 1});
       },
       true},
      {"a child moves in the world",
       [&] {
         child.SetPosition({1, 1, 0});
       },
       true},
      {"a grandchild moves",
       [&] {
         grandchild.SetLocalPosition({0, 1, 0});
       },
       false},
      {"the child loses its child", [&] { grandchild.SetParent(nullptr); }, true},
      {"the child gains one", [&] { grandchild.SetParent(&child); }, true},
      {"the parent moves",
       [&] {
         parent.SetLocalPosition({5, 0, 0});
       },
       false},
      {"a child goes", [&] { child.SetParent(nullptr); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t before = parent.ChildrenStamp();
    c.change();
    EXPECT_EQ(parent.ChildrenStamp() != before, c.moves);
  }
}
