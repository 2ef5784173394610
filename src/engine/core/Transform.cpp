/*
 * Keeps local placement as the source of truth and derives world placement from it on demand.
 * Setters store local values and call Touch, which only renews stamps; a world read calls
 * Validate, which brings the chain of parents up to date and recomputes where a stamp no longer
 * matches. World setters convert into the parent's space and then follow the same path. Stamps
 * come from one counter shared by all transforms, so equal stamps mean the same change.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace engine {
namespace {
std::uint64_t NextStamp() {
  static std::uint64_t counter = 1;
  return ++counter;
}
}  // namespace

// Must follow every write to a local value: without a new localVersion_ the next Validate would
// keep the old world placement. Descendants are not visited; they notice through the parent's
// world stamp.
void Transform::Touch() {
  localVersion_ = NextStamp();
  if (parent_) parent_->childrenStamp_ = localVersion_;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quat r) {
  localRotation_ = r.Normalised();
  Touch();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}

void Transform::Validate() const {
  std::uint64_t parentStamp = 0;
  if (parent_) {
    // The parent goes first, because its worldStamp_ is current only after its own check. Each
    // world read thus walks up to the root even when nothing has changed.
    parent_->Validate();
    parentStamp = parent_->worldStamp_;
  }
  // A worldStamp_ of 0 means never computed. The parent pointer is compared too, so moving to
  // another parent invalidates the cache.
  if (worldStamp_ != 0 && cachedParent_ == parent_ && cachedParentStamp_ == parentStamp &&
      cachedLocalVersion_ == localVersion_) {
    return;
  }
  if (!parent_) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    simpleRotation_ = localRotation_.IsIdentity();
  } else {
    const bool parentSimple = parent_->simpleRotation_;
    if (parentSimple) {
      // Common case (no rotated parents): avoid matrix round-off entirely.
      worldPosition_ = parent_->worldPosition_ + Mul(parent_->worldScale_, localPosition_);
    } else {
      worldPosition_ =
          parent_->worldRotation_.Rotate(Mul(parent_->worldScale_, localPosition_)) + parent_->worldPosition_;
    }
    worldRotation_ = parentSimple ? localRotation_ : (parent_->worldRotation_ * localRotation_).Normalised();
    worldScale_ = Mul(parent_->worldScale_, localScale_);
    // True only while every rotation up to the root is the identity; one rotated ancestor sends
    // all its descendants through the quaternion path.
    simpleRotation_ = parentSimple && localRotation_.IsIdentity();
  }
  matrixValid_ = false;  // built on demand: most revalidations only need the position
  cachedParent_ = parent_;
  cachedParentStamp_ = parentStamp;
  cachedLocalVersion_ = localVersion_;
  // A fresh stamp makes each child recompute on its own next read.
  worldStamp_ = NextStamp();
}

Vec3 Transform::Position() const {
  Validate();
  return worldPosition_;
}
Transform::WorldPose Transform::World() const {
  Validate();
  return {worldPosition_, worldRotation_, worldScale_, worldStamp_};
}
Quat Transform::Rotation() const {
  Validate();
  return worldRotation_;
}
Vec3 Transform::WorldScale() const {
  Validate();
  return worldScale_;
}
const Mat4& Transform::WorldMatrix() const {
  Validate();
  if (!matrixValid_) {
    worldMatrix_ = Mat4::TRS(worldPosition_, worldRotation_, worldScale_);
    matrixValid_ = true;
  }
  return worldMatrix_;
}
std::uint64_t Transform::WorldStamp() const {
  Validate();
  return worldStamp_;
}

Vec3 Transform::WorldToLocalPoint(Vec3 world) const {
  // Inverse of the parent's placement applied to a world point.
  if (!parent_) return world;
  // The parent's cached fields are read directly below, so they must be brought up to date first.
  parent_->Validate();
  Vec3 d = world - parent_->worldPosition_;
  if (!parent_->simpleRotation_) d = parent_->worldRotation_.Inverse().Rotate(d);
  return Div(d, parent_->worldScale_);
}

void Transform::SetPosition(Vec3 world) {
  localPosition_ = WorldToLocalPoint(world);
  Touch();
}

void Transform::SetRotation(Quat world) {
  if (!parent_) {
    localRotation_ = world.Normalised();
  } else {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = (parent_->Rotation().Inverse() * world).Normalised();
  }
  Touch();
}

void Transform::Unlink() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  // Closes the gap without reordering the remaining siblings.
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_->childrenStamp_ = NextStamp();
  // Whether the parent has children at all is part of its own parent's index.
  if (parent_->parent_) parent_->parent_->childrenStamp_ = parent_->childrenStamp_;
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  // Refuse cycles: a transform cannot go under itself or its own descendant.
  for (const Transform* p = parent; p; p = p->parent_) {
    if (p == this) return;
  }
  Vec3 wp{}, ws{};
  Quat wr{};
  if (keepWorld) {
    // Read before Unlink, while the old parent still defines the world placement.
    wp = Position();
    wr = Rotation();
    ws = WorldScale();
  }
  // Noted before the parent changes, so the scene's root list is updated only when root status
  // really flips; going from one parent to another leaves it alone.
  const bool wasRoot = parent_ == nullptr;
  Unlink();
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);  // the Touch below stamps the new parent
    if (parent_->parent_) parent_->parent_->childrenStamp_ = NextStamp();
  }
  if (wasRoot && parent_) owner_->GetScene().RootRemoved(owner_);
  if (!wasRoot && !parent_) owner_->GetScene().RootAdded(owner_);
  owner_->GetScene().StructureChanged();
  if (keepWorld) {
    if (!parent_) {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    } else {
      localPosition_ = WorldToLocalPoint(wp);
      // Reads simpleRotation_ directly, relying on WorldToLocalPoint just above to have validated
      // the new parent.
      localRotation_ = parent_->simpleRotation_ ? wr : (parent_->Rotation().Inverse() * wr).Normalised();
      localScale_ = Div(ws, parent_->WorldScale());
    }
  }
  // Needed even when the local values stay the same, as it marks the new parent's child list as
  // changed.
  Touch();
}

}  // namespace engine
