// Rigid bodies and box colliders over Box2D. The world is flat: bodies live
// in the x-y plane and turn about z only.
//
// Before each step every body whose transform was moved by code (directly or
// through a parent) is placed at its transform's world pose, and a collider whose
// world scale changed is resized; after the step the pose of every body the
// simulation moved is written back to its transform (x, y, z 0, angle about z).
// First contacts are collected during the step and handed out after it; a pair
// is reported once while it keeps touching (resizing or retyping a body does not
// part it; a kinematic body does not touch static or kinematic ones).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2World;
class b2Body;

namespace engine {

class SceneObject;
class PhysicsWorld;

// Frozen axes of a body.
enum Constraints : unsigned {
  ConstraintsNone = 0,
  FreezePositionX = 1u << 0,
  FreezePositionY = 1u << 1,
  FreezePositionZ = 1u << 2,
  FreezeRotationX = 1u << 3,
  FreezeRotationY = 1u << 4,
  FreezeRotationZ = 1u << 5,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

// A box whose size is the object's world scale in x and y (times `size`).
// An object with a collider and no body is a static collider that follows its transform.
// One collider per object is used; a box with no area has no shape (nothing
// touches it), and sides are capped at 10,000.
// `size` and `friction` may be changed at any time; they apply before the next step.
class BoxCollider : public ComponentOf<BoxCollider> {
 public:
  BoxCollider() = default;
  BoxCollider(const BoxCollider& o) : ComponentOf(o), size(o.size), friction(o.friction) {}
  ~BoxCollider() override;
  Vec2 size{1, 1};
  float friction = 0.6f;
  void OnAttached() override;
  void OnDetaching() override;

 private:
  friend class PhysicsWorld;
  // Owned by the world.
  void* state_ = nullptr;
};

// A body. Its settings live here and apply at once to the body in the world;
// a clone copies them (velocity included) and gets its own body.
// Constraints: FreezeRotationZ keeps the angle fixed, FreezePositionX/Y pin
// that world coordinate during steps (moving by code still moves it); rotation
// about x and y and movement along z do not exist in the flat world.
class RigidBody : public ComponentOf<RigidBody> {
 public:
  RigidBody() = default;
  RigidBody(const RigidBody& o);
  ~RigidBody() override;

  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool on);  // turning kinematic also stops the body
  float Mass() const { return mass_; }
  void SetMass(float m);  // not above 0 or not finite: a tiny positive mass
  unsigned GetConstraints() const { return constraints_; }
  void SetConstraints(unsigned c);
  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);  // x and y; not finite: ignored
  // Out of the simulation entirely (no cost per step), or back in at the
  // transform's pose with the velocity it had. Contacts begin anew when back.
  void SetSimulated(bool on);
  bool IsSimulated() const { return simulated_; }

  void OnAttached() override;
  void OnDetaching() override;

 private:
  friend class PhysicsWorld;
  bool useGravity_ = true;
  bool kinematic_ = false;
  float mass_ = 1.0f;
  unsigned constraints_ = FreezeRotationX | FreezeRotationY;
  bool simulated_ = true;
  Vec3 pendingVelocity_{};
  // Owned by the world.
  void* state_ = nullptr;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void SetGravity(Vec3 g);
  Vec3 Gravity() const;
  // The automatic simulation switch: while off, Step is not called by the engine.
  void SetAutoSimulation(bool on) { autoSimulation_ = on; }
  bool AutoSimulation() const { return autoSimulation_; }

  // Sync moved transforms, advance dt seconds, write simulated poses back.
  void Step(float dt);

  struct ContactEvent {
    Handle<SceneObject> a, b;
  };
  // The first contacts that began in the steps since the last call.
  std::vector<ContactEvent> TakeContacts();

  // Where the simulation moved a body in the last step, for drawing between
  // steps. Only bodies the last step moved and code has not moved since.
  struct StepPose {
    const SceneObject* object;
    Vec2 before, after;             // world x-y
    float angleBefore, angleAfter;  // radians about z
  };
  const std::vector<StepPose>& LastStepPoses() const;
  // The world pose to draw an object at, `fraction` of the way from its pose
  // before the last step to its pose now. False (nothing written) for objects
  // the last step did not move or that code has moved since.
  bool PoseBetweenSteps(const SceneObject& object, float fraction, Vec3& position, Quat& rotation) const;

  // Bodies currently in the simulation: not taken out by SetSimulated(false),
  // and on an object active in the hierarchy as of the last step (for tests and benchmarks).
  std::size_t SimulatedBodyCount() const;

  // The Box2D world itself, read-only, for benchmarks that compare the game's
  // frame with Box2D stepping the same bodies alone.
  const b2World& NativeWorld() const;
  // What each Step passes to Box2D.
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  // Registration by the components.
  void Add(RigidBody& body);
  void Remove(RigidBody& body);
  void Add(BoxCollider& collider);
  void Remove(BoxCollider& collider);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  bool autoSimulation_ = true;
};

}  // namespace engine
