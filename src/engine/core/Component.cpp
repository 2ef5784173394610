/*
 * Reaches the transform and engine through the owning object, which must be attached first, writes
 * sampled floats into typed fields, and tells whether a behaviour may run.
 */
#include "engine/core/Component.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

Transform& Component::GetTransform() const { return object_->GetTransform(); }
Engine& Component::GetEngine() const { return object_->GetEngine(); }

void FieldTable::Write(const Field& f, float value) {
  switch (f.kind) {
    case Kind::Number:
      *static_cast<float*>(f.ptr) = value;
      break;
    case Kind::Whole: {
      // Round to nearest and clamp, so no sampled value can overflow the field.
      double r = std::nearbyint(static_cast<double>(value));
      // NaN alone differs from itself; it would pass both clamps below, and casting it to int is
      // undefined.
      if (!(r == r)) r = 0;
      if (r > 2147483647.0) r = 2147483647.0;
      if (r < -2147483648.0) r = -2147483648.0;
      *static_cast<int*>(f.ptr) = static_cast<int>(r);
      break;
    }
    case Kind::Truth:
      *static_cast<bool*>(f.ptr) = value != 0.0f;
      break;
  }
}

bool Behaviour::IsActiveAndEnabled() const {
  // HasObject must come before GetObject, which dereferences the pointer.
  return enabled_ && HasObject() && !IsDestroyed() && GetObject().ActiveInHierarchy();
}

}  // namespace engine
