#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;  // one fixed step per frame

// Records the names of the objects it first touched; optionally lands like a
// block: under `landOn`, kinematic, from then on moved by code only.
class ContactLog : public BehaviourOf<ContactLog> {
 public:
  std::vector<std::string> others;
  Handle<SceneObject> landOn;
  bool destroySelf = false;
  void RemapReferences(const ReferenceMap& m) override { m.Remap(landOn); }

 protected:
  void OnFirstContact(SceneObject& other) override {
    others.push_back(other.name);
    if (destroySelf) GetEngine().Destroy(&GetObject());
    if (SceneObject* base = landOn.Get(); base && others.size() == 1) {
      GetTransform().SetParent(&base->GetTransform());
      GetObject().GetComponent<RigidBody>()->SetKinematic(true);
    }
  }
};

struct BoxSpec {
  const char* name;
  Vec3 pos;
  Vec3 scale;
  enum Kind { Static, Dynamic, Kinematic, ShapelessDynamic } kind;
  unsigned constraints = FreezeRotationX | FreezeRotationY;
};

class PhysicsTest : public ::testing::Test {
 protected:
  // A fresh engine with the scene of `build` loaded, not stepped yet.
  void Load(std::function<void(Scene&)> build, Vec3 gravity = Vec3(0, -18, 0)) {
    engine = std::make_unique<Engine>();
    engine->Physics().SetGravity(gravity);
    engine->RegisterScene("Test", std::move(build));
    engine->LoadScene("Test");
    engine->Frame(0.0f);
  }
  static SceneObject* Box(Scene& s, const BoxSpec& b, SceneObject* parent = nullptr) {
    SceneObject* o = s.CreateObject(b.name, parent);
    o->GetTransform().SetLocalPosition(b.pos);
    o->GetTransform().SetLocalScale(b.scale);
    // Dynamic boxes get the body first, the others the collider: both orders are met in scenes.
    const bool bodyFirst = b.kind == BoxSpec::Dynamic;
    if (bodyFirst) o->AddComponent<RigidBody>();
    if (b.kind != BoxSpec::ShapelessDynamic) o->AddComponent<BoxCollider>();
    if (b.kind != BoxSpec::Static) {
      auto* rb = bodyFirst ? o->GetComponent<RigidBody>() : o->AddComponent<RigidBody>();
      rb->SetKinematic(b.kind == BoxSpec::Kinematic);
      rb->SetConstraints(b.constraints);
    }
    return o;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kDt);
  }
  SceneObject* Find(const char* name) { return engine->CurrentScene().Find(name); }
  Vec3 Pos(const char* name) { return Find(name)->GetTransform().Position(); }
  RigidBody* Body(const char* name) { return Find(name)->GetComponent<RigidBody>(); }
  std::size_t Count() { return engine->Physics().SimulatedBodyCount(); }

  std::unique_ptr<Engine> engine;
};

// A block dropped on the moving top block: one first contact to each side,
// however long it rests there; once landed it rides the base and catches the next one.
TEST_F(PhysicsTest, DroppedBlockReportsOneFirstContactPerSideAndRidesTheBase) {
  Load([](Scene& s) {
    SceneObject* base = s.CreateObject("Base");
    Box(s, {"Top", {0, 2.5f, 0}, {2, 0.5f, 2}, BoxSpec::Kinematic}, base)->AddComponent<ContactLog>();
    auto* drop = Box(s, {"Drop", {0.3f, 4.5f, 0}, {1.5f, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation});
    drop->AddComponent<ContactLog>()->landOn = base;
  });
  SceneObject* base = Find("Base");
  auto* topLog = Find("Top")->GetComponent<ContactLog>();
  auto* dropLog = Find("Drop")->GetComponent<ContactLog>();
  for (int i = 0; i < 100; ++i) {
    base->GetTransform().Translate(Vec3(0.01f, 0, 0));
    engine->Frame(kDt);
  }
  EXPECT_EQ(dropLog->others, std::vector<std::string>{"Top"});
  EXPECT_EQ(topLog->others, std::vector<std::string>{"Drop"});
  // Landed: a kinematic child of the base, moved by it, resting on the top block.
  EXPECT_TRUE(Body("Drop")->IsKinematic());
  EXPECT_NEAR(Pos("Drop").y, 3.0f, 0.05f);
  const float landedX = Pos("Drop").x;
  EXPECT_GT(landedX, 0.5f);  // carried along after landing, not left behind

  // The next block, dropped over where the landed one is now, rests on it.
  auto* next =
      Box(engine->CurrentScene(), {"Next", {landedX, 5.0f, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation});
  auto* nextLog = next->AddComponent<ContactLog>();
  Frames(60);
  EXPECT_EQ(nextLog->others, std::vector<std::string>{"Drop"});
  EXPECT_EQ(dropLog->others.size(), 2u);  // "Top", then "Next"
  EXPECT_NEAR(Pos("Next").y, 3.5f, 0.05f);
  EXPECT_EQ(topLog->others.size(), 1u);
}

// Colliders go where their transforms are, also when only a parent was moved or turned.
TEST_F(PhysicsTest, CollidersFollowTransformsMovedThroughTheirParent) {
  struct Case {
    const char* what;
    BoxSpec::Kind platform;
    Vec3 parentMove;
    float parentTurnDeg;
    float dropX;
    bool caught;
  };
  const Case cases[] = {
      {"static, parent moved: caught at the new place", BoxSpec::Static, {6, 0, 0}, 0, 6.0f, true},
      {"static, parent moved: gone from the old place", BoxSpec::Static, {6, 0, 0}, 0, 0.0f, false},
      {"kinematic, parent moved", BoxSpec::Kinematic, {-4, 1, 0}, 0, -4.0f, true},
      {"kinematic, parent turned upright: no floor at the side", BoxSpec::Kinematic, {}, 90, 1.5f, false},
      {"kinematic, parent not moved", BoxSpec::Kinematic, {}, 0, 1.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load([&](Scene& s) {
      SceneObject* parent = s.CreateObject("Parent");
      Box(s, {"Platform", {0, 0, 0}, {4, 0.5f, 2}, c.platform}, parent);
      Box(s, {"Drop", {c.dropX, 3, 0}, {0.5f, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation});
    });
    Transform& parent = Find("Parent")->GetTransform();
    parent.Translate(c.parentMove);
    parent.SetEulerAngles(Vec3(0, 0, c.parentTurnDeg));
    Frames(60);
    const float y = Pos("Drop").y;
    if (c.caught) {
      EXPECT_NEAR(y, c.parentMove.y + 0.5f, 0.05f);
    } else {
      EXPECT_LT(y, c.parentMove.y - 2.0f);
    }
  }
}

// A box asleep on a floor falls when code moves the floor from under it.
TEST_F(PhysicsTest, MovingAFloorAwayWakesWhatSleepsOnIt) {
  for (BoxSpec::Kind floor : {BoxSpec::Static, BoxSpec::Kinematic}) {
    SCOPED_TRACE(testing::Message() << "floor kind " << floor);
    Load([&](Scene& s) {
      Box(s, {"Floor", {0, 0, 0}, {4, 0.5f, 2}, floor});
      Box(s, {"Box", {0, 0.6f, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation});
    });
    Frames(60);
    Find("Floor")->GetTransform().SetPosition(Vec3(10, 0, 0));
    Frames(30);
    EXPECT_LT(Pos("Box").y, -1.0f);
  }
}

// A narrow platform misses a box that a widened one catches, whether the
// platform itself or its parent was scaled.
TEST_F(PhysicsTest, ColliderFollowsTheWorldScale) {
  for (bool throughParent : {false, true}) {
    for (bool widen : {false, true}) {
      SCOPED_TRACE(std::string(throughParent ? "parent" : "own") + (widen ? " scale widened" : " scale kept"));
      Load([&](Scene& s) {
        SceneObject* parent = s.CreateObject("Parent");
        Box(s, {"Platform", {0, 0, 0}, {1, 0.5f, 2}, BoxSpec::Kinematic}, parent);
        Box(s, {"Drop", {1.2f, 2, 0}, {0.5f, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation});
      });
      Frames(1);  // one step at the narrow size first
      if (widen) {
        SceneObject* target = Find(throughParent ? "Parent" : "Platform");
        target->GetTransform().SetLocalScale(throughParent ? Vec3(3, 1, 1) : Vec3(3, 0.5f, 2));
      }
      Frames(60);
      const float y = Pos("Drop").y;
      if (widen) {
        EXPECT_NEAR(y, 0.5f, 0.05f);
      } else {
        EXPECT_LT(y, -2.0f);
      }
    }
  }
}

// Resizing either of two touching boxes is not a new first contact; shrinking
// the floor away from under a box asleep on it lets it fall.
TEST_F(PhysicsTest, ResizingTouchingBoxesIsNoNewContact) {
  Load([](Scene& s) {
    Box(s, {"Floor", {0, 0, 0}, {4, 0.5f, 2}, BoxSpec::Static})->AddComponent<ContactLog>();
    Box(s, {"Box", {1.2f, 0.6f, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation})->AddComponent<ContactLog>();
  });
  auto* floorLog = Find("Floor")->GetComponent<ContactLog>();
  auto* boxLog = Find("Box")->GetComponent<ContactLog>();
  Frames(30);
  ASSERT_EQ(boxLog->others.size(), 1u);
  ASSERT_EQ(floorLog->others.size(), 1u);

  Find("Floor")->GetTransform().SetLocalScale(Vec3(5, 0.5f, 2));
  Frames(10);
  Find("Box")->GetTransform().SetLocalScale(Vec3(0.8f, 0.5f, 2));
  Frames(10);
  Find("Floor")->GetComponent<BoxCollider>()->size = Vec2(0.9f, 1);
  Frames(10);
  EXPECT_EQ(boxLog->others.size(), 1u);
  EXPECT_EQ(floorLog->others.size(), 1u);
  EXPECT_NEAR(Pos("Box").y, 0.5f, 0.05f);
  Frames(40);  // asleep

  // Floor now 0.9 wide (-0.45 to 0.45), the box 0.8 wide at 1.2: nothing under it.
  Find("Floor")->GetTransform().SetLocalScale(Vec3(1, 0.5f, 2));
  Frames(40);
  EXPECT_LT(Pos("Box").y, -1.0f);
}

// Neither is a body turning kinematic and back while a dynamic one touches it.
// (A kinematic body does not touch static ones: that pair begins anew.)
TEST_F(PhysicsTest, TurningKinematicAndBackIsNoNewContact) {
  Load([](Scene& s) {
    Box(s, {"Floor", {0, 0, 0}, {4, 0.5f, 2}, BoxSpec::Static})->AddComponent<ContactLog>();
    Box(s, {"Lower", {0, 0.6f, 0}, {2, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation})->AddComponent<ContactLog>();
    Box(s, {"Upper", {0, 1.3f, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation})->AddComponent<ContactLog>();
  });
  Frames(30);
  auto* lowerLog = Find("Lower")->GetComponent<ContactLog>();
  auto* upperLog = Find("Upper")->GetComponent<ContactLog>();
  ASSERT_EQ(upperLog->others, std::vector<std::string>{"Lower"});
  ASSERT_EQ(lowerLog->others.size(), 2u);
  for (const char* name : {"Upper", "Lower"}) {
    Body(name)->SetKinematic(true);
    Frames(5);
    Body(name)->SetKinematic(false);
    Frames(20);
  }
  EXPECT_EQ(upperLog->others, std::vector<std::string>{"Lower"});
  EXPECT_EQ(std::count(lowerLog->others.begin(), lowerLog->others.end(), "Upper"), 1);
  EXPECT_NEAR(Pos("Upper").y, 1.0f, 0.05f);
}

// A box far faster than its size per step still stops at a thin box, moving or not.
TEST_F(PhysicsTest, FastBoxesDoNotPassThrough) {
  for (BoxSpec::Kind target : {BoxSpec::Static, BoxSpec::Kinematic, BoxSpec::Dynamic}) {
    SCOPED_TRACE(testing::Message() << "target kind " << target);
    Load(
        [&](Scene& s) {
          Box(s, {"Thin", {0, 0, 0}, {4, 0.1f, 2}, target, FreezeAll});
          Box(s, {"Fast", {0, 10, 0}, {0.5f, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation});
        },
        Vec3());
    Body("Fast")->SetVelocity(Vec3(0, -300, 0));
    Frames(5);
    EXPECT_GT(Pos("Fast").y, 0.0f);
  }
}

TEST_F(PhysicsTest, NothingMovesWhileTheSimulationIsOff) {
  Load([](Scene& s) { Box(s, {"Falling", {0, 5, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic}); });
  Frames(5);
  const Vec3 before = Pos("Falling");
  const Vec3 velocity = Body("Falling")->Velocity();
  ASSERT_LT(velocity.y, 0.0f);
  engine->Physics().SetAutoSimulation(false);
  Frames(20);
  EXPECT_EQ(Pos("Falling"), before);
  EXPECT_EQ(Body("Falling")->Velocity(), velocity);
  engine->Physics().SetAutoSimulation(true);
  Frames(1);
  EXPECT_LT(Pos("Falling").y, before.y);
}

// A clone has the original's settings and a body of its own.
TEST_F(PhysicsTest, CloneHasItsOwnBody) {
  Load([](Scene& s) {
    Box(s, {"Floor", {0, 0, 0}, {20, 0.5f, 2}, BoxSpec::Static});
    Box(s, {"Original", {0, 3, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation})
        ->GetComponent<RigidBody>()
        ->SetUseGravity(false);
  });
  const std::size_t before = Count();
  SceneObject* clone = engine->Instantiate(*Find("Original"), Vec3(5, 3, 0), Quat::Identity(), nullptr);
  clone->name = "Clone";
  EXPECT_EQ(Count(), before + 1);
  auto* cloneBody = clone->GetComponent<RigidBody>();
  EXPECT_FALSE(cloneBody->UseGravity());
  EXPECT_EQ(cloneBody->GetConstraints(), static_cast<unsigned>(FreezeRotation));

  cloneBody->SetUseGravity(true);
  Frames(40);
  EXPECT_NEAR(Pos("Clone").y, 0.5f, 0.05f);
  EXPECT_NEAR(Pos("Clone").x, 5.0f, 1e-4f);
  EXPECT_EQ(Pos("Original"), Vec3(0, 3, 0));

  // Without the original the clone's body goes on working: asleep on the floor,
  // it is lifted by code and falls again.
  engine->Destroy(Find("Original"));
  Frames(40);
  EXPECT_EQ(Count(), before);
  clone->GetTransform().SetPosition(Vec3(5, 3, 0));
  Frames(40);
  EXPECT_NEAR(Pos("Clone").y, 0.5f, 0.05f);
}

// Bodies taken out of the simulation are not counted, do not move and catch
// nothing; back in, they carry on from their transform with their velocity.
TEST_F(PhysicsTest, UnsimulatedBodiesAreOutOfTheWorld) {
  Load([](Scene& s) {
    Box(s, {"Floor", {0, 0, 0}, {4, 0.5f, 2}, BoxSpec::Kinematic});
    Box(s, {"Falling", {10, 5, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic});
  });
  EXPECT_EQ(Count(), 2u);
  Frames(5);
  const Vec3 velocity = Body("Falling")->Velocity();
  Body("Falling")->SetSimulated(false);
  Body("Floor")->SetSimulated(false);
  EXPECT_EQ(Count(), 0u);
  const Vec3 held = Pos("Falling");
  Frames(20);
  EXPECT_EQ(Pos("Falling"), held);
  EXPECT_EQ(Body("Falling")->Velocity(), velocity);

  // Moved above the unsimulated floor: falls through it.
  Find("Falling")->GetTransform().SetPosition(Vec3(0, 2, 0));
  Body("Falling")->SetSimulated(true);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Body("Falling")->Velocity(), velocity);
  Frames(40);
  EXPECT_LT(Pos("Falling").y, -2.0f);

  // The floor back in, moved while out: it catches the box at its new place.
  Find("Floor")->GetTransform().SetPosition(Vec3(0, -20, 0));
  Body("Floor")->SetSimulated(true);
  Find("Falling")->GetTransform().SetPosition(Vec3(0, -17, 0));
  Body("Falling")->SetVelocity(Vec3());
  Frames(40);
  EXPECT_EQ(Count(), 2u);
  EXPECT_NEAR(Pos("Falling").y, -19.5f, 0.05f);
}

// Objects hidden (themselves or through a parent) take their bodies out until shown again.
TEST_F(PhysicsTest, InactiveObjectsHaveNoBody) {
  Load([](Scene& s) {
    SceneObject* holder = s.CreateObject("Holder");
    Box(s, {"Floor", {0, 0, 0}, {4, 0.5f, 2}, BoxSpec::Static}, holder);
    Box(s, {"Falling", {0, 2, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation});
  });
  Find("Holder")->SetActive(false);
  Frames(1);
  EXPECT_EQ(Count(), 1u);
  Frames(29);
  const float y = Pos("Falling").y;
  EXPECT_LT(y, 0.0f);

  // Shown again under the box: it is caught.
  Find("Holder")->SetActive(true);
  Find("Holder")->GetTransform().SetPosition(Vec3(0, y - 3, 0));
  Body("Falling")->SetVelocity(Vec3());
  Frames(60);
  EXPECT_EQ(Count(), 2u);
  EXPECT_NEAR(Pos("Falling").y, y - 2.5f, 0.05f);

  // A hidden dynamic body stands still.
  Find("Falling")->SetActive(false);
  Find("Floor")->GetTransform().SetLocalPosition(Vec3(0, -50, 0));
  const Vec3 hidden = Pos("Falling");
  Frames(20);
  EXPECT_EQ(Pos("Falling"), hidden);
}

TEST_F(PhysicsTest, DestroyingRemovesBodiesSafely) {
  Load([](Scene& s) {
    Box(s, {"Floor", {0, 0, 0}, {20, 0.5f, 2}, BoxSpec::Static})->AddComponent<ContactLog>();
    Box(s, {"Resting", {0, 0.6f, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation});
    Box(s, {"Kamikaze", {5, 2, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic})->AddComponent<ContactLog>()->destroySelf = true;
    Box(s, {"Plain", {-5, 20, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic});
  });
  EXPECT_EQ(Count(), 4u);
  Frames(30);
  EXPECT_EQ(Find("Kamikaze"), nullptr);  // destroyed itself on its first contact
  EXPECT_EQ(Count(), 3u);

  // Removed while touching the floor.
  engine->Destroy(Find("Resting"));
  Frames(2);
  EXPECT_EQ(Count(), 2u);

  // Taking away only the body of a falling box leaves a static collider where it
  // was, that holds a box dropped on it.
  engine->Destroy(Find("Plain")->GetComponent<RigidBody>());
  Frames(1);
  EXPECT_EQ(Count(), 2u);
  const float plainY = Pos("Plain").y;
  ASSERT_GT(plainY, 5.0f);
  Box(engine->CurrentScene(), {"OnPlain", {-5, plainY + 2, 0}, {0.5f, 0.5f, 2}, BoxSpec::Dynamic, FreezeRotation});
  Frames(40);
  EXPECT_EQ(Pos("Plain").y, plainY);
  EXPECT_NEAR(Pos("OnPlain").y, plainY + 0.5f, 0.05f);

  // Leaving the scene takes every body with it.
  engine->RegisterScene("Empty", [](Scene&) {});
  engine->LoadScene("Empty");
  Frames(2);
  EXPECT_EQ(Count(), 0u);
}

// Gravity switch, kinematic flag and a body without a shape.
TEST_F(PhysicsTest, GravityAndKinematicSwitches) {
  Load([](Scene& s) {
    Box(s, {"Floor", {0, 0, 0}, {20, 0.5f, 2}, BoxSpec::Static});
    Box(s, {"Hovering", {0, 3, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic})->GetComponent<RigidBody>()->SetUseGravity(false);
    Box(s, {"Stopped", {4, 10, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic});
    Box(s, {"Ghost", {-4, 3, 0}, {1, 0.5f, 2}, BoxSpec::ShapelessDynamic});
  });
  Frames(40);  // long enough for the hovering body to fall asleep
  EXPECT_EQ(Pos("Hovering"), Vec3(0, 3, 0));
  EXPECT_LT(Pos("Ghost").y, -2.0f);  // nothing to touch the floor with

  Body("Stopped")->SetKinematic(true);
  EXPECT_EQ(Body("Stopped")->Velocity(), Vec3());
  const Vec3 stopped = Pos("Stopped");
  Body("Hovering")->SetUseGravity(true);
  Frames(30);
  EXPECT_EQ(Pos("Stopped"), stopped);
  EXPECT_NEAR(Pos("Hovering").y, 0.5f, 0.05f);

  Body("Stopped")->SetKinematic(false);
  Frames(40);
  EXPECT_NEAR(Pos("Stopped").y, 0.5f, 0.05f);

  // Gravity turned upwards reaches bodies asleep on the floor.
  Frames(40);
  engine->Physics().SetGravity(Vec3(0, 18, 0));
  EXPECT_EQ(engine->Physics().Gravity(), Vec3(0, 18, 0));
  Frames(10);
  EXPECT_GT(Pos("Stopped").y, 0.7f);
}

// A box sliding into a resting one, without gravity or friction: both end at the
// common speed mA * v / (mA + mB), whatever their sizes.
TEST_F(PhysicsTest, MassDecidesTheOutcomeOfAPush) {
  struct Case {
    float massA, widthA, massB, widthB;
  };
  const Case cases[] = {{1, 1, 1, 1}, {3, 1, 1, 1}, {1, 2, 3, 0.5f}, {2, 0.5f, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mA " << c.massA << " wA " << c.widthA << " mB " << c.massB << " wB "
                                    << c.widthB);
    Load(
        [&](Scene& s) {
          for (int i = 0; i < 2; ++i) {
            SceneObject* o = Box(s, {i ? "B" : "A",
                                     {i ? 3.0f : 0.0f, 0, 0},
                                     {i ? c.widthB : c.widthA, 0.5f, 2},
                                     BoxSpec::Dynamic,
                                     FreezeRotation});
            o->GetComponent<BoxCollider>()->friction = 0;
            o->GetComponent<RigidBody>()->SetMass(i ? c.massB : c.massA);
          }
        },
        Vec3());
    Body("A")->SetVelocity(Vec3(4, 0, 0));
    Frames(60);
    const float expected = c.massA * 4 / (c.massA + c.massB);
    EXPECT_NEAR(Body("B")->Velocity().x, expected, 0.05f);
    EXPECT_NEAR(Body("A")->Velocity().x, expected, 0.05f);
  }
}

// A box dropped with its centre past an edge: it tumbles about z only when its
// rotation is free; pinned coordinates stay put while the free ones move.
TEST_F(PhysicsTest, FrozenAxes) {
  struct Case {
    unsigned constraints;
    bool turns;
    bool movesX;
    float minY, maxY;
  };
  const Case cases[] = {
      {FreezeRotationX | FreezeRotationY, true, true, -100, 0},                         // tips off and falls
      {FreezeRotation, false, false, 0.45f, 0.55f},                                     // rests on the edge
      {FreezeRotation | FreezePositionY, false, true, 1, 1},                            // slides along at its height
      {FreezeRotationX | FreezeRotationY | FreezePositionX, true, false, -100, 0.55f},  // tips in place
  };
  for (const Case& c : cases) {
    for (bool atRunTime : {false, true}) {
      SCOPED_TRACE(testing::Message() << "constraints " << c.constraints << (atRunTime ? " set at run time" : ""));
      // Set at run time over the opposite rotation setting.
      const unsigned built = atRunTime ? (c.constraints ^ FreezeRotationZ) : c.constraints;
      Load([&](Scene& s) {
        Box(s, {"Floor", {0, 0, 0}, {2, 0.5f, 2}, BoxSpec::Static});
        // Centre 0.15 past the floor's edge at x 1.
        Box(s, {"Piece", {1.15f, 1, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic, built});
      });
      if (atRunTime) Body("Piece")->SetConstraints(c.constraints);
      if (c.constraints & FreezePositionY) Body("Piece")->SetVelocity(Vec3(2, 0, 0));
      Frames(40);
      const Transform& t = Find("Piece")->GetTransform();
      const Quat r = t.Rotation();
      EXPECT_EQ(r.x, 0.0f);
      EXPECT_EQ(r.y, 0.0f);
      EXPECT_EQ(t.Position().z, 0.0f);
      EXPECT_EQ(std::fabs(r.z) > 0.05f, c.turns);
      EXPECT_EQ(std::fabs(t.Position().x - 1.15f) > 0.05f, c.movesX);
      EXPECT_GE(t.Position().y, c.minY);
      EXPECT_LE(t.Position().y, c.maxY);
    }
  }
}

}  // namespace

// Drawing between steps: a falling box has its pose before and after the last
// step; a box at rest, or one code has moved since the step, has none.
TEST_F(PhysicsTest, PoseBetweenStepsFollowsTheLastStepOnly) {
  Load([](Scene& s) {
    Box(s, {"Falling", {0, 5, 0}, {1, 0.5f, 2}, BoxSpec::Dynamic});
    Box(s, {"Floor", {4, 0, 0}, {20, 1, 2}, BoxSpec::Static});
  });
  Frames(1);
  const Vec3 before = Pos("Falling");
  engine->Frame(0.02f);  // exactly one step
  const Vec3 after = Pos("Falling");
  ASSERT_LT(after.y, before.y);

  const PhysicsWorld& w = engine->Physics();
  Vec3 p;
  Quat r;
  struct Case {
    float fraction, wantY;
  };
  for (const Case& c : {Case{0, before.y}, Case{0.25f, before.y + (after.y - before.y) * 0.25f}, Case{1, after.y},
                        Case{-3, before.y}, Case{7, after.y}, Case{std::nanf(""), after.y}}) {
    SCOPED_TRACE(c.fraction);
    ASSERT_TRUE(w.PoseBetweenSteps(*Find("Falling"), c.fraction, p, r));
    EXPECT_FLOAT_EQ(p.y, c.wantY);
    EXPECT_FLOAT_EQ(p.x, after.x);
    EXPECT_TRUE(r.IsIdentity());
  }
  EXPECT_EQ(Pos("Falling"), after) << "asking moves nothing";
  EXPECT_FALSE(w.PoseBetweenSteps(*Find("Floor"), 0.5f, p, r)) << "static";

  // Moved by code after the step: the transform is the truth until the next step.
  Find("Falling")->GetTransform().SetPosition({1, 3, 0});
  EXPECT_FALSE(w.PoseBetweenSteps(*Find("Falling"), 0.5f, p, r));
  engine->Frame(0.02f);
  ASSERT_TRUE(w.PoseBetweenSteps(*Find("Falling"), 0, p, r));
  EXPECT_FLOAT_EQ(p.y, 3.0f) << "the next glide starts where code put it";

  // Once it rests, nothing is drawn between steps any more.
  Frames(200);
  EXPECT_FALSE(w.PoseBetweenSteps(*Find("Falling"), 0.5f, p, r));
}
