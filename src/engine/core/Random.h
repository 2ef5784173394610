// Pseudo-random generator. Each new generator takes a fresh seed from the
// process seed source, which differs from run to run unless a fixed base
// seed is set (the --seed flag), in which case whole runs repeat exactly.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  Random();                             // seed from the process seed source
  explicit Random(std::uint64_t seed);  // an explicit seed
  int Range(int minInclusive, int maxExclusive);  // maxExclusive <= min gives min
  float Value();                                  // [0, 1)
  bool Bool() { return Range(0, 2) == 1; }
  std::uint64_t Next();

  // Fix the base seed of the process (every later Random() follows from it).
  static void SetProcessSeed(std::uint64_t seed);
  // Back to seeds that differ per run.
  static void ClearProcessSeed();

 private:
  std::uint64_t state_;
};

}  // namespace engine
