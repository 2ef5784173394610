// The results panel in the lost popup: turns the round's points into gold,
// raises the highscore, saves, and plays the count-up.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine {
class TextLabel;
class Animation;
}  // namespace engine

class GoldTexController : public engine::BehaviourOf<GoldTexController> {
 public:
  static constexpr int bonusGoldForPS = 5;
  static constexpr int goldForEachPointsAmount = 1;
  static constexpr float timeForEachValue = 0.1f;
  static constexpr float hightlightLenght = 0.8f;
  static constexpr float hightlightMaxSize = 1.2f;

  // Rewarding runs reached in this round (class-wide).
  static inline int x5Sore = 0;

  static void ResetClassState() { x5Sore = 0; }
};
