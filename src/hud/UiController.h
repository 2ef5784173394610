// The HUD: money and points on screen, and the lost popup with the reason
// the round ended. Money, points and the dead message are the round state's
// (RoundOf(GetEngine()).uiController).
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {
class TextLabel;
}

class UiController : public engine::BehaviourOf<UiController> {
 public:
  engine::Handle<engine::TextLabel> HPoints_t;
  engine::Handle<engine::TextLabel> Money_t;
  engine::Handle<engine::SceneObject> lostPopup_o;
  engine::Handle<engine::TextLabel> deadMessage_t;
  // Presentation: the best score so far, on a strip under the points; and
  // the strips that step aside for the results once the round is over (their
  // texts go on being written).
  engine::Handle<engine::SceneObject> best_o;
  std::vector<engine::Handle<engine::SceneObject>> roundOnly_o;

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  // The money as last written, so a frame where it did not change formats nothing.
  double moneyShown_ = std::numeric_limits<double>::quiet_NaN();
  std::string moneyText_;
};
