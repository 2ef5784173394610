// The determinism test's scripted round, as `tower --headless --scene Game
// --seed 7 --frame-ms 16 --script ScriptedRound.txt` plays it, for the tests
// that play it again with something changed and expect the same end; and the
// hash its dump is known by.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Flags.h"

namespace testsupport {

inline constexpr std::uint64_t kScriptedRoundSeed = 7;
inline constexpr double kScriptedRoundFrameMs = 16;

inline app::Options ScriptedRoundOptions() {
  app::Options options;
  options.headless = true;
  options.scene = "Game";
  options.frameMs = kScriptedRoundFrameMs;
  options.seed = kScriptedRoundSeed;
  return options;
}

// The script's text; empty where the file cannot be read.
inline std::string ReadScript(const char* path) {
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

// 64-bit FNV-1a: the golden hash of a dump.
inline std::uint64_t Fnv1a64(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace testsupport
