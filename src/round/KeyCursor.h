// The play field's side of keyboard, switch and gamepad play: it tells the
// key pointer where the field is (how wide a world unit is on the screen,
// where the cursor starts, the height at which a press lands) in every frame
// of a running round, and shows the cursor where a key press starts a block.
// The marker is made the first time the cursor shows, so a round played by
// pointer alone holds exactly the objects it always had.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine {
class Camera;
}
class GameMain;

class KeyCursor : public engine::BehaviourOf<KeyCursor> {
 public:
  engine::Handle<GameMain> game;
  engine::Handle<engine::Camera> mainCamera;
  engine::Handle<engine::SceneObject> marker_o;  // none until the cursor first shows

  bool MarkerShown() const { return marker_o && marker_o->ActiveSelf(); }

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnFrame() override;

 private:
  void MakeMarker();
};
