/*
 * Spawns sparks into a bounded vector and steps them until they expire. Burst draws each spark's
 * place, velocity, tint, size and life from the system's own random sequence, appending while
 * there is room and overwriting slots in turn once full. Advance then moves, ages and erases them.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Motion.h"

namespace engine {

float ParticleSystem::Random01() {
  seed_ = seed_ * 1664525u + 1013904223u;
  // The top 24 bits over 2^24 fit a float exactly, so the result stays below 1.
  return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

void ParticleSystem::Burst(Vec3 at, const BurstShape& shape, Color color) {
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return;
  // Clamped before thinning, so a negative count spawns nothing; with reduced motion 24 becomes
  // (24 + 3) / 4 = 6.
  const int count = motion::ParticleCount(std::clamp(shape.count, 0, static_cast<int>(kCapacity)));
  for (int i = 0; i < count; ++i) {
    Particle p;
    p.position = {at.x + (Random01() * 2 - 1) * shape.halfWidth, at.y, at.z};
    p.velocity = {(Random01() * 2 - 1) * shape.spread, shape.speed * (0.5f + Random01())};
    // A little brighter or darker each, so a burst does not read as one flat colour.
    const float tint = 0.85f + 0.3f * Random01();
    p.color = {std::min(color.r * tint, 1.0f), std::min(color.g * tint, 1.0f), std::min(color.b * tint, 1.0f), color.a};
    p.size = shape.size * (0.7f + 0.6f * Random01());
    p.life = shape.life * (0.67f + 0.66f * Random01());
    p.gravity = shape.gravity;
    if (particles_.size() < kCapacity) {
      particles_.push_back(p);
    } else {
      particles_[nextOldest_ % kCapacity] = p;
      nextOldest_ = (nextOldest_ + 1) % kCapacity;
    }
  }
}

void ParticleSystem::Advance(float dt) {
  if (particles_.empty() || !(dt > 0) || !std::isfinite(dt)) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y += p.gravity * dt;
    p.position.x += p.velocity.x * dt;
    p.position.y += p.velocity.y * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  // Erasing may have left the reuse slot past the end.
  if (nextOldest_ >= particles_.size()) nextOldest_ = 0;
}

}  // namespace engine
