#include <gtest/gtest.h>

#include <limits>

#include "engine/sdl/RenderScale.h"

using engine::sdl::RenderScale;

namespace {

void Frames(RenderScale& s, int n, double seconds) {
  for (int i = 0; i < n; ++i) s.Frame(seconds);
}

}  // namespace

TEST(RenderScale, StartsAtOneAndAHalfPixelsPerPointOrTheScreensOwnWhenLess) {
  struct Case {
    float ratio, density, fraction;
  };
  const Case cases[] = {
      {3, 1.5f, 0.5f}, {2, 1.5f, 0.75f}, {1.25f, 1.25f, 1},
      {1, 1, 1},       {0.5f, 1, 1},     {std::numeric_limits<float>::quiet_NaN(), 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ratio);
    RenderScale s;
    s.Reset(k.ratio);
    EXPECT_FLOAT_EQ(s.Density(), k.density);
    EXPECT_FLOAT_EQ(s.Fraction(), k.fraction);
  }
}

TEST(RenderScale, SlowFramesLowerItToOneAtTheLeastAndQuickOnesRaiseItBackToTheStart) {
  RenderScale s;
  s.Reset(3);
  Frames(s, RenderScale::kWindow - 1, 1.0 / 30);
  EXPECT_FLOAT_EQ(s.Density(), 1.5f) << "judged on a whole run of frames";
  s.Frame(1.0 / 30);
  EXPECT_FLOAT_EQ(s.Density(), 1.25f);
  Frames(s, 10 * RenderScale::kWindow, 1.0 / 20);
  EXPECT_FLOAT_EQ(s.Density(), 1.0f) << "never below one pixel per point";

  Frames(s, RenderScale::kWindow, 1.0 / 55);
  EXPECT_FLOAT_EQ(s.Density(), 1.0f) << "between slow and quick: kept";
  Frames(s, RenderScale::kWindow, 1.0 / 60);
  EXPECT_FLOAT_EQ(s.Density(), 1.25f);
  Frames(s, 10 * RenderScale::kWindow, 1.0 / 60);
  EXPECT_FLOAT_EQ(s.Density(), 1.5f) << "never above where it started";
}

TEST(RenderScale, StallsAndJunkIntervalsDoNotCount) {
  RenderScale s;
  s.Reset(2);
  // A hidden tab's gap between two frames, and times that cannot be.
  for (double t : {5.0, 0.3, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) Frames(s, RenderScale::kWindow, t);
  EXPECT_FLOAT_EQ(s.Density(), 1.5f);
  // A screen without extra density never changes.
  s.Reset(1);
  Frames(s, 5 * RenderScale::kWindow, 1.0 / 10);
  EXPECT_FLOAT_EQ(s.Density(), 1.0f);
}
