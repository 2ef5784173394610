// A scene: the objects of one loaded level. The engine owns the current scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) { StructureChanged(); }
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  Engine& GetEngine() const { return *engine_; }

  // A new, empty, active object, optionally under a parent (local placement zero).
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // First object with this name, or with this path ("Canvas/Popup/Text").
  SceneObject* Find(std::string_view nameOrPath) const;
  std::vector<SceneObject*> FindWithTag(std::string_view tag) const;
  // Every object, in creation order (including those marked for destruction).
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
  std::size_t ObjectCount() const { return objects_.size(); }
  // Objects without a parent, in the order they became roots (may include
  // objects marked for destruction until the end of the frame).
  const std::vector<SceneObject*>& Roots() const { return roots_; }
  bool IsBuilding() const { return building_; }
  // Changes whenever an object is created, destroyed or re-parented, or a
  // component added or destroyed; unique across scenes, so a stamp seen on one
  // scene is never seen again on another. Lets systems keep what they found.
  std::uint64_t StructureStamp() const { return structure_; }
  void StructureChanged();
  // Changes whenever an object of the scene is shown or hidden.
  std::uint64_t ActivationStamp() const { return activation_; }
  void ActivationChanged() { ++activation_; }

 private:
  friend class Engine;
  friend class Transform;
  void RootAdded(SceneObject* o) { roots_.push_back(o); }
  void RootRemoved(SceneObject* o);
  Engine* engine_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  bool building_ = false;
  std::uint64_t structure_ = 0;
  std::uint64_t activation_ = 0;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace engine
