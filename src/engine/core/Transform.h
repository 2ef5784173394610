// Placement of a scene object: local position, rotation and scale under an
// optional parent. World values are cached and revalidated lazily, so moving
// a parent costs nothing until somebody reads a child's world placement.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;

class Transform : public Object {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& GetObject() const { return *owner_; }
  Transform* Parent() const { return parent_; }
  const std::vector<Transform*>& Children() const { return children_; }
  bool IsChildOf(const Transform* t) const { return parent_ == t; }

  // New parent (nullptr: none). keepWorld keeps the world position, rotation
  // and scale; otherwise the local values stay and the world placement moves.
  void SetParent(Transform* parent, bool keepWorld = true);

  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat r);
  void SetLocalScale(Vec3 s);
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }

  Vec3 Position() const;    // world
  Quat Rotation() const;    // world
  Vec3 WorldScale() const;  // lossy world scale (exact while rotations are about z only)
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  void SetEulerAngles(Vec3 worldDeg) { SetRotation(Quat::Euler(worldDeg)); }

  void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }
  // Rotate about the transform's own axes by Euler angles in degrees.
  void Rotate(Vec3 eulerDeg) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDeg)); }

  const Mat4& WorldMatrix() const;
  // Changes whenever the world placement may have changed (own or a parent's move).
  std::uint64_t WorldStamp() const;
  // Position, rotation, scale and stamp in the world as the four calls give
  // them, brought up to date once.
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    std::uint64_t stamp;
  };
  WorldPose World() const;
  // Changes whenever a child comes or goes or a child's local placement
  // changes (not its children's): what an index of the children is built from.
  std::uint64_t ChildrenStamp() const { return childrenStamp_; }
  Vec3 WorldToLocalPoint(Vec3 world) const;

 private:
  friend class SceneObject;
  friend class Engine;
  void Touch();
  void Validate() const;
  void Unlink();

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  std::uint64_t localVersion_ = 1;
  std::uint64_t childrenStamp_ = 1;

  // World cache.
  mutable std::uint64_t cachedLocalVersion_ = 0;
  mutable std::uint64_t cachedParentStamp_ = 0;
  mutable const Transform* cachedParent_ = nullptr;
  mutable std::uint64_t worldStamp_ = 0;
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable Mat4 worldMatrix_{};
  mutable bool matrixValid_ = false;
  mutable bool simpleRotation_ = true;  // world rotation is the identity
};

}  // namespace engine
