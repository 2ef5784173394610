// The dark veil a new scene comes in from: opaque at the cut, clear after a
// fifth of a second, easing out. Real time, not game time.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

class ScreenFade {
 public:
  static constexpr float kSeconds = 0.2f;
  void Start() { left_ = kSeconds; }
  void Advance(float dt) {
    if (std::isfinite(dt) && dt > 0) left_ = std::max(0.0f, left_ - dt);
  }
  float Alpha() const {
    const float k = left_ / kSeconds;
    return k * k;
  }

 private:
  float left_ = 0;
};

}  // namespace engine
