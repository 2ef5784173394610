// The round's pause: the HUD's pause button and the menu it opens (Resume,
// sound, Give up). Escape, Back and a lost focus open the same menu. While it
// is open the engine's game clock stands still.
#pragma once

#include "engine/core/SceneObject.h"

class PlayHint;

class PauseController : public engine::BehaviourOf<PauseController> {
 public:
  using ObjectRef = engine::Handle<engine::SceneObject>;

  ObjectRef pauseButton_o;  // shown while the round runs
  ObjectRef menu_o;
  engine::Handle<PlayHint> hint;  // its lines step aside while the menu shows

  // Does nothing once the round is over: the results are showing then.
  void Open();
  void Resume();
  // Ends the round under its own heading; the results and the award are a miss's.
  void GiveUp();
  bool IsOpen() const;

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
};
