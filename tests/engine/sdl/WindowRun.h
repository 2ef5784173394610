// Runs an engine in the real window for a number of frames and reads back
// the screenshot the front end writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "PngRead.h"
#include "engine/Engine.h"
#include "engine/sdl/FrontEnd.h"

inline Picture RunAndShoot(engine::Engine& engine, long frames, const engine::sdl::BeforeFrame& beforeFrame = {},
                           engine::sdl::WindowOptions options = {}) {
  static int count = 0;
  // The process id too: the window test programs run side by side and share the folder.
  const std::string path =
      ::testing::TempDir() + "tower_shot_" + std::to_string(::getpid()) + "_" + std::to_string(++count) + ".png";
  options.frames = frames;
  options.screenshotPath = path;
  if (options.frameSeconds <= 0) options.frameSeconds = 1.0 / 60.0;
  options.ignoreRealPointer = true;
  options.mute = true;
  Picture pic;
  const int code = engine::sdl::RunWindow(engine, options, beforeFrame);
  EXPECT_EQ(code, 0) << "the window run failed";
  std::string error;
  EXPECT_TRUE(ReadPng(path, pic, error)) << error;
  if (const char* keep = std::getenv("TOWER_KEEP_SHOTS"); !keep || !*keep)
    std::remove(path.c_str());
  else
    std::printf("screenshot kept: %s\n", path.c_str());
  return pic;
}

// Hue in [0, 1) and saturation of a colour.
inline void HueSat(engine::Color c, float& hue, float& sat) {
  const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  sat = mx > 0 ? (mx - mn) / mx : 0;
  hue = 0;
  if (mx == mn) return;
  const float d = mx - mn;
  if (mx == c.r)
    hue = (c.g - c.b) / d;
  else if (mx == c.g)
    hue = 2 + (c.b - c.r) / d;
  else
    hue = 4 + (c.r - c.g) / d;
  hue /= 6;
  if (hue < 0) hue += 1;
}

// Shortest way round the colour wheel between two hues.
inline float HueDistance(float a, float b) {
  const float d = std::fabs(a - b);
  return std::min(d, 1 - d);
}
