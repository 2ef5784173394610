// A short shake of the camera's view, as data: the front end adds the offset
// where it draws the world. The camera's own pose (and so the game) never moves.
// A player who asked for less motion gets none.
#pragma once

#include <cmath>

#include "engine/core/Math.h"
#include "engine/render/Motion.h"

namespace engine {

class CameraShake {
 public:
  // Amplitude in world units, dying away over `seconds`. A stronger shake
  // replaces a weaker one still running.
  void Start(float amplitude, float seconds) {
    if (!(amplitude > 0) || !(seconds > 0) || !std::isfinite(amplitude) || !std::isfinite(seconds)) return;
    if (Active() && amplitude < amplitude_ * Remaining()) return;
    if (motion::Reduced()) return;
    motion::CountShake();
    amplitude_ = amplitude;
    length_ = seconds;
    time_ = 0;
  }
  void Stop() { length_ = 0; }
  void Advance(float dt) {
    if (Active() && dt > 0 && std::isfinite(dt)) time_ += dt;
  }
  bool Active() const { return time_ < length_; }
  float Remaining() const { return Active() ? 1.0f - time_ / length_ : 0.0f; }
  // Two unrelated wobbles, fading as the square of what is left.
  Vec2 Offset() const {
    if (!Active()) return {0, 0};
    const float k = amplitude_ * Remaining() * Remaining();
    return {k * Sin(time_ * 71.0f), k * 0.6f * Cos(time_ * 53.0f)};
  }

 private:
  float amplitude_ = 0;
  float length_ = 0;
  float time_ = 0;
};

}  // namespace engine
