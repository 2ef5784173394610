// What assistive technology says at the moments a player would otherwise only
// see: a round's end with its result, and a purchase. The texts are built here
// so every caller says them alike, in the player's language.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/SceneObject.h"

class GameMain;

namespace spoken {

// "You missed the platform. Points: 12. Gold earned: 12. Gold in all: 112."
// A negative total (no record) leaves the gold out.
std::string RoundEnd(const std::string& deadMessage, std::int64_t points, std::int64_t goldEarned,
                     std::int64_t goldTotal);
// "Bought for 400 gold. Gold left: 600."
std::string Purchase(std::int64_t price, std::int64_t goldLeft);

}  // namespace spoken

// Sits in a round's overlay and says the round's end once the results have
// awarded the gold (or at once, when the round has no results to wait for).
class RoundEndAnnouncer : public engine::BehaviourOf<RoundEndAnnouncer> {
 public:
  bool said = false;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  std::int64_t goldAtStart_ = -1;
};
