// The cues are made by code at start-up: each one must be a short, audible,
// unclipped sound, and nothing else may make one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/sdl/Audio.h"

TEST(Sound, EveryCueIsAShortAudibleSoundWithoutClipping) {
  constexpr int kRate = 44100;
  for (const char* name : engine::sdl::Audio::CueNames()) {
    SCOPED_TRACE(name);
    const std::vector<float> s = engine::sdl::Audio::Synthesize(name, kRate);
    ASSERT_FALSE(s.empty());
    EXPECT_LE(s.size(), static_cast<std::size_t>(2 * kRate)) << "at most two seconds";
    float peak = 0;
    bool finite = true;
    for (float v : s) {
      finite = finite && std::isfinite(v);
      peak = std::max(peak, std::fabs(v));
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    // It fades out instead of stopping with a click.
    EXPECT_LT(std::fabs(s.back()), 0.02f);
  }
  EXPECT_TRUE(engine::sdl::Audio::Synthesize("applause", kRate).empty());
}
