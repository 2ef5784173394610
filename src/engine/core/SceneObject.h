// A scene object: name, tag, own active flag, a transform and components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class Engine;

class SceneObject : public Object {
 public:
  SceneObject(Scene* scene, std::string name);
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  std::string tag = "Untagged";

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  Scene& GetScene() const { return *scene_; }
  Engine& GetEngine() const;

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  // "Show" and "hide": runs enable/disable hooks of behaviours whose state changes.
  void SetActive(bool on);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Every component class derives through ComponentOf (or is Component,
  // Behaviour or Selectable), which answers IsA for it.
  template <class T>
  T* GetComponent() const {
    const ComponentType type = TypeKey<std::remove_const_t<T>>();
    for (const auto& c : components_) {
      if (c->IsDestroyed()) continue;
      if (c->IsA(type)) return static_cast<T*>(c.get());
    }
    return nullptr;
  }
  // First matching component on this object or its descendants (depth first).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = true) const {
    if (includeInactive || ActiveInHierarchy()) {
      if (T* t = GetComponent<T>()) return t;
    }
    for (Transform* ch : transform_.Children()) {
      if (T* t = ch->GetObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Path from the root, names joined by '/'.
  std::string Path() const;
  // Descendant by name (depth first), or by a relative path "A/B".
  SceneObject* FindChild(std::string_view nameOrPath) const;

 private:
  friend class Engine;
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);
  void ActivationChanged(bool wasActive);

  Scene* scene_;
  Transform transform_;
  bool activeSelf_ = true;
  bool gone_ = false;
  // ActiveInHierarchy as last worked out, for the scene's structure and
  // activation stamps it was worked out under: asked many times a frame.
  mutable std::uint64_t activeStructure_ = ~std::uint64_t{0};
  mutable std::uint64_t activeActivation_ = ~std::uint64_t{0};
  mutable bool activeInHierarchy_ = true;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
