// Keeps the meter sign readable: its plate and letters stand at the side of
// the screen that the tower leaves free, whole inside the view. The sign
// object itself stays where the round puts it; only what is drawn moves.
#pragma once

#include "engine/core/SceneObject.h"

class SignSide : public engine::BehaviourOf<SignSide> {
 public:
  // World width of what is drawn, from its left end to its right end, and
  // where those ends lie from the sign's own x.
  float left = -4.75f;
  float right = 0.05f;
  float margin = 0.25f;

  bool OnLeft() const { return onLeft_; }

 protected:
  void OnFrame() override;

 private:
  bool onLeft_ = false;
};
