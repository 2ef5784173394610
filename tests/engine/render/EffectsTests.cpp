// Sparks, the camera's shake and the scene fade: presentation data that runs
// on its own clock and must cost nothing per frame once warmed up.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/render/CameraShake.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ScreenFade.h"
#include "persistence/AllocationProbe.h"

using namespace engine;

TEST(Particles, BurstsRiseFadeAndLeaveThePool) {
  ParticleSystem p;
  BurstShape shape;
  shape.count = 30;
  shape.life = 0.6f;
  p.Burst({2, 3, -1}, shape, {1, 0.9f, 0.4f, 1});
  ASSERT_EQ(p.Live().size(), 30u);
  for (const Particle& q : p.Live()) {
    // Sparks start at the height of the burst and spread sideways by at most halfWidth.
    EXPECT_NEAR(q.position.y, 3, 1e-6f);
    EXPECT_LE(std::fabs(q.position.x - 2), shape.halfWidth);
    EXPECT_GT(q.velocity.y, 0);
    EXPECT_EQ(q.Alpha(), 1.0f);
  }
  p.Advance(0.1f);
  for (const Particle& q : p.Live()) {
    EXPECT_GT(q.position.y, 3) << "thrown upward";
    EXPECT_LT(q.Alpha(), 1.0f);
    EXPECT_GT(q.Alpha(), 0.0f);
  }
  p.Advance(0);
  p.Advance(std::nanf(""));
  p.Advance(-1);
  EXPECT_EQ(p.Live().size(), 30u) << "no time, no change";
  // Sixty steps of 0.02 add 1.2 s to the 0.1 s already passed, well beyond the longest life of 0.6
  // * 4/3 = 0.8 s.
  for (int i = 0; i < 60; ++i) p.Advance(0.02f);
  EXPECT_TRUE(p.Live().empty()) << "every spark lives at most a third longer than the shape's life";
  // One NaN coordinate is enough to refuse the burst. The pool is empty at this point, so a single
  // spark would show.
  p.Burst({std::nanf(""), 0, 0}, shape, {});
  EXPECT_TRUE(p.Live().empty()) << "nowhere is no burst";
}

TEST(Particles, AFullPoolReplacesTheOldestAndNeverGrows) {
  ParticleSystem p;
  BurstShape shape;
  shape.count = 400;
  shape.life = 10;
  p.Burst({0, 0, 0}, shape, {1, 0, 0, 1});
  // One second ages the first burst without ending it, as its life is 10 s. Age 0 then marks the
  // sparks of the second burst.
  p.Advance(1);
  p.Burst({50, 0, 0}, shape, {0, 1, 0, 1});
  ASSERT_EQ(p.Live().size(), ParticleSystem::kCapacity);
  EXPECT_EQ(p.Capacity(), ParticleSystem::kCapacity);
  int fresh = 0;
  for (const Particle& q : p.Live()) fresh += q.age == 0 ? 1 : 0;
  EXPECT_EQ(fresh, 400) << "the newest burst is whole";
  // A single burst larger than the whole pool is cut to what fits.
  shape.count = 100000;
  p.Burst({0, 0, 0}, shape, {});
  EXPECT_EQ(p.Live().size(), ParticleSystem::kCapacity);
}

TEST(Particles, NoAllocationPerFrameOnceWarmedUp) {
  Engine engine;
  engine.Frame(0.016f);
  BurstShape shape;
  shape.count = 40;
  // Warm-up: the pool and the engine's own per-frame lists have their room.
  for (int i = 0; i < 10; ++i) {
    engine.Particles().Burst({0, 0, 0}, shape, {1, 1, 1, 1});
    engine.Frame(0.016f);
  }
  // The probe starts after the warm-up, so growth in those first frames doesn't count. A largest
  // size of 0 rules out even a small allocation.
  AllocationProbe probe;
  for (int i = 0; i < 300; ++i) {
    // Frames 0, 20 and so on to 280 start a burst, so the measured stretch covers 15 bursts as
    // well as plain frames.
    if (i % 20 == 0) engine.Particles().Burst({static_cast<float>(i), 0, 0}, shape, {1, 1, 1, 1});
    engine.Frame(0.016f);
  }
  EXPECT_EQ(probe.Largest(), 0u);
  // Live sparks at the end show that the frames had particles to work on.
  EXPECT_FALSE(engine.Particles().Live().empty());
}

TEST(Particles, PauseHoldsThemAndALoadClearsThem) {
  Engine engine;
  engine.RegisterScene("A", [](Scene&) {});
  engine.Particles().Burst({0, 0, 0}, {}, {1, 1, 1, 1});
  const float y = engine.Particles().Live()[0].position.y;
  engine.SetPaused(true);
  engine.Frame(0.1f);
  EXPECT_EQ(engine.Particles().Live()[0].position.y, y);
  engine.SetPaused(false);
  engine.Frame(0.05f);
  EXPECT_NE(engine.Particles().Live()[0].position.y, y);
  engine.LoadScene("A");
  engine.Frame(0.01f);
  EXPECT_TRUE(engine.Particles().Live().empty());
}

TEST(CameraShake, DiesAwayAndAWeakerOneDoesNotCutAStrongOneShort) {
  CameraShake s;
  EXPECT_EQ(s.Offset(), Vec2(0, 0));
  s.Start(0.4f, 0.5f);
  float largest = 0;
  for (int i = 0; i < 10; ++i) {
    s.Advance(0.01f);
    // The largest of ten samples is kept, since a single offset may lie near zero in the middle of
    // a shake.
    largest = std::max(largest, std::fabs(s.Offset().x));
  }
  EXPECT_GT(largest, 0.05f);
  EXPECT_LE(largest, 0.4f);
  // The strong shake has about 0.4 s left. Had the weak one taken over, Remaining() would be near
  // 2.
  s.Start(0.05f, 2);
  EXPECT_LT(s.Remaining(), 1.0f) << "the strong shake goes on";
  // Another 0.5 s passes the strong shake's end, and the weak one doesn't follow on after it.
  for (int i = 0; i < 50; ++i) s.Advance(0.01f);
  EXPECT_FALSE(s.Active());
  EXPECT_EQ(s.Offset(), Vec2(0, 0));
  // A strength of NaN or a negative duration starts nothing.
  s.Start(std::nanf(""), 1);
  s.Start(1, -1);
  EXPECT_FALSE(s.Active());
}

TEST(ScreenFade, ClearsWithinAQuarterSecond) {
  ScreenFade f;
  EXPECT_EQ(f.Alpha(), 0.0f) << "nothing until a change of scene";
  f.Start();
  EXPECT_EQ(f.Alpha(), 1.0f);
  float last = 1;
  // Fifteen frames of 1/60 s make 0.25 s, by which the fade must have reached exactly 0 without
  // ever rising.
  for (int i = 0; i < 15; ++i) {
    f.Advance(1.0f / 60);
    EXPECT_LE(f.Alpha(), last);
    last = f.Alpha();
  }
  EXPECT_EQ(f.Alpha(), 0.0f) << "gone after 250 ms";
}
