/*
 * Looks up live objects by linear scan in creation order, and keeps the root list and the
 * structure stamp up to date as objects move.
 */
#include "engine/core/Scene.h"

#include <atomic>

namespace engine {

Scene::~Scene() = default;

void Scene::StructureChanged() {
  static std::atomic<std::uint64_t> serial{0};
  structure_ = ++serial;
}

void Scene::RootRemoved(SceneObject* o) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (*it == o) {
      roots_.erase(it);
      return;
    }
  }
}

SceneObject* Scene::Find(std::string_view nameOrPath) const {
  // A path is compared whole from the root: "Popup/Text" does not match an object at
  // "Canvas/Popup/Text".
  const bool isPath = nameOrPath.find('/') != std::string_view::npos;
  for (const auto& o : objects_) {
    if (o->IsDestroyed()) continue;
    if (isPath ? o->Path() == nameOrPath : o->name == nameOrPath) return o.get();
  }
  return nullptr;
}

std::vector<SceneObject*> Scene::FindWithTag(std::string_view tag) const {
  std::vector<SceneObject*> r;
  for (const auto& o : objects_) {
    if (!o->IsDestroyed() && o->tag == tag) r.push_back(o.get());
  }
  return r;
}

}  // namespace engine
