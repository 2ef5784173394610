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

  // Rewarding runs reached in this round: the round state's goldTexController.x5Sore.

  // Scene references and the fields the count-up drives, in declaration order.
  engine::Handle<engine::TextLabel> goldByPoints_t;
  engine::Handle<engine::TextLabel> goldText_o;
  int gold_privat = 0;
  int gold_privatbyBonus = 0;
  bool startShowBonus = false;

 private:
  engine::Handle<engine::Animation> animation;

 public:
  engine::Handle<engine::SceneObject> hihgtscore_o;
  engine::Handle<engine::SceneObject> bonusText_o;
  // Presentation: the best score after this round, beside the new-best marker.
  engine::Handle<engine::TextLabel> best_t;

  void ListFields(engine::FieldTable& table) override;
  void RemapReferences(const engine::ReferenceMap& m) override;

  // Jumps the count-up to its end. The award was made and saved when the
  // panel came up, so only the animation is cut short.
  void FinishCountUp();
  bool CountingUp() const;

 protected:
  void OnEnable() override;
  void OnFirstFrame() override;
  void OnFrame() override;
};
