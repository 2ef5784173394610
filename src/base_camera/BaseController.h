// Slides the base, and with it the whole tower, between two turning points;
// the base gets faster in tiers as the tower grows.
#pragma once

#include "engine/core/SceneObject.h"

class BaseController : public engine::BehaviourOf<BaseController> {
 public:
  // The signed speed along world x (units per second) is the round state's
  // baseController.speed: a new round starts with the speed and direction the
  // last one ended with.

  static constexpr float leftTurn = -3.9f;
  static constexpr float rightTurn = 3.9f;

  engine::Handle<engine::SceneObject> self_o;

  // The speed a turn sets at this stack height (unsigned).
  static float SpeedForHeight(float stackHeight);

  void RemapReferences(const engine::ReferenceMap& m) override { m.Remap(self_o); }

 protected:
  void OnFrame() override;
};
