/*
 * Hands out seeds from one process-wide counter and turns a 64-bit state into pseudo-random
 * numbers, both with the same mixing step. A default-constructed generator takes its starting
 * state from the counter and then runs on its own state. Changing the process seed therefore does
 * not affect generators that already exist.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <random>

namespace engine {
namespace {

struct SeedSource {
  bool fixed = false;
  std::uint64_t counter = 0;
};

SeedSource& Source() {
  static SeedSource s;
  return s;
}

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t NextSeed() {
  auto& s = Source();
  if (!s.fixed) {
    std::random_device rd;
    std::uint64_t t = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    s.counter ^= (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ t;
  }
  // With a fixed base only this call moves the counter, so each seed depends on how many
  // generators were default-constructed before it.
  return SplitMix(s.counter);
}

}  // namespace

Random::Random() : state_(NextSeed()) {}
Random::Random(std::uint64_t seed) : state_(seed) {}

std::uint64_t Random::Next() { return SplitMix(state_); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(Next() % span));
}

// Keeps 24 bits, which a float holds exactly, so the largest result is (2^24 - 1) / 2^24, just
// under 1.
float Random::Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

void Random::SetProcessSeed(std::uint64_t seed) {
  Source().fixed = true;
  Source().counter = seed;
}

void Random::ClearProcessSeed() { Source().fixed = false; }

}  // namespace engine
