/*
 * Answers questions that depend on an object's place in the tree, by walking the transforms up for
 * the active state and the path, and down for a named descendant.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene), transform_(this) {}

SceneObject::~SceneObject() = default;

Engine& SceneObject::GetEngine() const { return scene_->GetEngine(); }

bool SceneObject::ActiveInHierarchy() const {
  const std::uint64_t structure = scene_->StructureStamp(), activation = scene_->ActivationStamp();
  // The cached answer holds only while both scene stamps match, so a change of activeSelf_ or of a
  // parent must move a stamp or stale answers are returned.
  if (activeStructure_ == structure && activeActivation_ == activation) return activeInHierarchy_;
  bool active = true;
  for (const Transform* t = &transform_; t && active; t = t->Parent()) active = t->GetObject().activeSelf_;
  activeStructure_ = structure;
  activeActivation_ = activation;
  activeInHierarchy_ = active;
  return active;
}

std::string SceneObject::Path() const {
  std::string p = name;
  for (const Transform* t = transform_.Parent(); t; t = t->Parent()) p = t->GetObject().name + "/" + p;
  return p;
}

SceneObject* SceneObject::FindChild(std::string_view nameOrPath) const {
  auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view head = nameOrPath.substr(0, slash);
    for (Transform* ch : transform_.Children()) {
      if (ch->GetObject().name == head && !ch->GetObject().IsDestroyed()) {
        // A miss here goes on to the next child of the same name: with two children "A", "A/B" is
        // found even if only the second has a "B".
        if (SceneObject* r = ch->GetObject().FindChild(nameOrPath.substr(slash + 1))) return r;
      }
    }
    return nullptr;
  }
  for (Transform* ch : transform_.Children()) {
    if (ch->GetObject().name == nameOrPath && !ch->GetObject().IsDestroyed()) return &ch->GetObject();
  }
  // Runs only after no direct child matched, so a direct child wins over a deeper one under an
  // earlier sibling.
  for (Transform* ch : transform_.Children()) {
    if (SceneObject* r = ch->GetObject().FindChild(nameOrPath)) return r;
  }
  return nullptr;
}

}  // namespace engine
