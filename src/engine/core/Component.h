// Components and behaviours: what an object does. The engine drives the
// behaviour hooks from one frame loop; game code overrides the hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Transform;
class Engine;
class Scene;

// A component class's identity for look-ups by type: one address per class,
// compared without walking the C++ type information (which compares type
// names as strings and was most of a frame's cost).
using ComponentType = const void*;
template <class T>
ComponentType TypeKey() {
  static const char key = 0;
  return &key;
}

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o) : Object(o) {}
  ~Component() override = default;

  SceneObject& GetObject() const { return *object_; }
  Transform& GetTransform() const;
  Engine& GetEngine() const;
  bool HasObject() const { return object_ != nullptr; }

  // A copy of this component for a cloned object (references still to the originals).
  virtual std::unique_ptr<Component> CloneComponent() const = 0;
  // Whether this is a `type` (its own class or one of its bases).
  virtual bool IsA(ComponentType type) const { return type == TypeKey<Component>(); }
  // Point references into the cloned hierarchy at the copies.
  virtual void RemapReferences(const ReferenceMap&) {}

  // Engine-side lifecycle, for engine components (bodies, clip players...).
  virtual void OnAttached() {}   // the component now sits on an object of a live scene
  virtual void OnDetaching() {}  // about to be freed (destroyed, or its scene unloaded)

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Scene;
  SceneObject* object_ = nullptr;
  bool gone_ = false;  // being freed by the current end-of-frame pass
};

// Implements CloneComponent by copy construction.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> CloneComponent() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  bool IsA(ComponentType type) const override { return type == TypeKey<Derived>() || Base::IsA(type); }
};

// Named fields that clips may drive: numbers, whole numbers and truth values.
class FieldTable {
 public:
  enum class Kind { Number, Whole, Truth };
  struct Field {
    std::string name;
    Kind kind;
    void* ptr;
  };
  void Number(std::string name, float* p) { fields_.push_back({std::move(name), Kind::Number, p}); }
  void Whole(std::string name, int* p) { fields_.push_back({std::move(name), Kind::Whole, p}); }
  void Truth(std::string name, bool* p) { fields_.push_back({std::move(name), Kind::Truth, p}); }
  const Field* Find(std::string_view name) const {
    for (const auto& f : fields_) {
      if (f.name == name) return &f;
    }
    return nullptr;
  }
  // Writes a sampled value: whole numbers round to nearest, truth is on while not 0.
  static void Write(const Field& f, float value);

 private:
  std::vector<Field> fields_;
};

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_) {}
  std::unique_ptr<Component> CloneComponent() const override = 0;
  bool IsA(ComponentType type) const override { return type == TypeKey<Behaviour>() || Component::IsA(type); }

  bool Enabled() const { return enabled_; }
  // Switching on an active behaviour runs its enable hook; off runs the disable hook.
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  // An idle behaviour gets no per-frame or fixed-step hooks until it is woken,
  // so the many objects that have nothing left to do cost nothing per frame.
  void SetIdle(bool idle);
  bool IsIdle() const { return idle_; }

  // Animatable fields of this behaviour, by name.
  virtual void ListFields(FieldTable&) {}

 protected:
  // Hook contracts. All run on the main thread from the engine's frame loop.
  // OnCreate: once, the first time the object is active in the hierarchy
  //   (for a scene being loaded: after the whole scene is built).
  virtual void OnCreate() {}
  // OnEnable: each time the behaviour becomes active and enabled.
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // OnFirstFrame: once, in the first frame it is active and enabled, before
  //   any OnFrame of that frame.
  virtual void OnFirstFrame() {}
  // OnFrame: every frame while active and enabled.
  virtual void OnFrame() {}
  // OnFixedStep: every fixed step (0.02 s) while active and enabled, after its first frame.
  virtual void OnFixedStep() {}
  // OnFirstContact: after a physics step in which this object's body began to touch another.
  virtual void OnFirstContact(SceneObject& /*other*/) {}

 private:
  friend class Engine;
  friend class SceneObject;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and no OnDisable since
  bool registered_ = false;
  bool idle_ = false;
  bool ticking_ = false;  // listed for per-frame and fixed-step hooks
};

template <class Derived>
using BehaviourOf = ComponentOf<Derived, Behaviour>;

// The component as a T, or nullptr when it is not one (a dynamic_cast by IsA).
template <class T, class C>
T* As(C* c) {
  return c && c->IsA(TypeKey<std::remove_const_t<T>>()) ? static_cast<T*>(c) : nullptr;
}

}  // namespace engine
