/*
 * Reduces the frame's raw touches and mouse state to what the game reads: a touch list cut to one
 * without multi-touch, and a single pointer.
 */
#include "engine/platform/Input.h"

namespace engine {

const std::vector<Touch>& Input::Touches() const {
  if (multiTouch_ || touches_.size() <= 1) return touches_;
  single_.assign(touches_.begin(), touches_.begin() + 1);
  return single_;
}

bool Input::PointerDown() const {
  if (deviceType == DeviceType::Desktop) return mouseDown_;
  return !touches_.empty() && touches_.front().phase != TouchPhase::Ended &&
         touches_.front().phase != TouchPhase::Cancelled;
}

Vec2 Input::PointerPosition() const {
  // With no touch, the last mouse point stands in.
  if (deviceType == DeviceType::Desktop || touches_.empty()) return mouse_;
  return touches_.front().position;
}

}  // namespace engine
