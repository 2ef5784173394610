// Short bursts of sparks in the world: a fixed pool of plain records, no scene
// objects. Game code only says where a burst goes; the front end draws every
// live particle in one batch. With none alive a frame costs nothing. A player
// who asked for less motion gets a quarter of each burst.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Particle {
  Vec3 position;
  Vec2 velocity;
  Color color;
  float size = 0;  // world units, shrinks with age
  float age = 0;
  float life = 0;
  float gravity = 0;
  // Fades from full to nothing over its life.
  float Alpha() const { return life > 0 ? std::max(0.0f, 1.0f - age / life) : 0.0f; }
};

struct BurstShape {
  int count = 24;
  float halfWidth = 1;  // spawn along a line this long either side of the point
  float speed = 4;      // upward, world units per second, varied by up to half
  float spread = 2.5f;  // sideways speed, either way
  float size = 0.16f;
  float life = 0.6f;  // seconds, varied by up to a third
  float gravity = -9;
};

class ParticleSystem {
 public:
  // The pool never grows past this: a burst into a full pool replaces the oldest.
  static constexpr std::size_t kCapacity = 512;

  ParticleSystem() { particles_.reserve(kCapacity); }

  // `at.z` decides what the sparks are drawn in front of.
  void Burst(Vec3 at, const BurstShape& shape, Color color);
  // Moves and ages every particle by dt game seconds; dead ones leave the pool.
  void Advance(float dt);
  void Clear() { particles_.clear(); }

  const std::vector<Particle>& Live() const { return particles_; }
  std::size_t Capacity() const { return particles_.capacity(); }

 private:
  float Random01();
  std::vector<Particle> particles_;
  std::size_t nextOldest_ = 0;        // slot reused when full
  std::uint32_t seed_ = 0x9e3779b9u;  // its own sequence: the game's random draws stay untouched
};

}  // namespace engine
