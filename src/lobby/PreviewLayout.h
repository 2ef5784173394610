// Keeps the lobby's world objects (item previews, their cards, the backdrop)
// on the canvas rects they belong to, whatever the window's shape: the canvas
// and the camera scale differently when the aspect ratio changes.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {
class RectTransform;
}

class PreviewLayout : public engine::BehaviourOf<PreviewLayout> {
 public:
  struct Entry {
    engine::Handle<engine::SceneObject> object;
    engine::Handle<engine::RectTransform> slot;
    // World scale per canvas unit of the object; with fillSlot, x and y follow
    // the slot's size instead (z stays as given).
    engine::Vec3 canvasSize{100, 100, 100};
    bool fillSlot = false;
  };
  std::vector<Entry> entries;

  // Moves every object to the world point under its slot's centre (keeping its z).
  void Place();

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnFirstFrame() override { Place(); }
  void OnFrame() override { Place(); }
};
