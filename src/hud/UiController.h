// The HUD: money and points on screen, and the lost popup with the reason
// the round ended. Money, points and the dead message are class-wide round
// state; the round is over exactly while deadMessage is not empty.
#pragma once

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {
class TextLabel;
}

class UiController : public engine::BehaviourOf<UiController> {
 public:
  // Round state (class-wide).
  static inline int HPoints = 0;
  static inline std::string deadMessage;
  static inline double Money = 0;
  static inline int pointMultiplikator = 0;
  static inline int perfektCounter = 0;

  engine::Handle<engine::TextLabel> HPoints_t;
  engine::Handle<engine::TextLabel> Money_t;
  engine::Handle<engine::SceneObject> lostPopup_o;
  engine::Handle<engine::TextLabel> deadMessage_t;
  // Presentation: the best score so far, on a strip under the points; and
  // the strips that step aside for the results once the round is over (their
  // texts go on being written).
  engine::Handle<engine::SceneObject> best_o;
  std::vector<engine::Handle<engine::SceneObject>> roundOnly_o;

  static bool RoundOver() { return !deadMessage.empty(); }
  void RemapReferences(const engine::ReferenceMap& m) override;
  static void ResetClassState();

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
};
