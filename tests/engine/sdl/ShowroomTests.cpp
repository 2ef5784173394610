// What the front end draws of plain engine parts, checked on the pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "Showroom.h"
#include "WindowRun.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"

namespace {

// The caller owns the engine, so the loaded scene can still be asked for its camera after the
// picture is taken. The options are copied into the builder, which therefore does not rely on a
// temporary such as {} staying alive.
Picture Shoot(const ShowroomOptions& o, engine::Engine& engine) {
  engine.RegisterScene("Showroom", [o](engine::Scene& s) { BuildShowroom(s, o); });
  engine.LoadScene("Showroom");
  return RunAndShoot(engine, 3);
}

// The result has y growing upward, as the picture's lookup expects. Without a main camera it is
// the zero vector.
engine::Vec3 ScreenOf(engine::Engine& engine, engine::Vec3 world) {
  engine::Camera* cam = engine::Camera::Main(engine.CurrentScene());
  return cam ? cam->WorldToScreenPoint(world) : engine::Vec3{};
}

}  // namespace

TEST(Showroom, BoxesShowTheirColourWhereTheyStand) {
  engine::Engine engine;
  const Picture pic = Shoot({}, engine);
  ASSERT_GT(pic.width, 0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const engine::Vec3 p = ScreenOf(engine, kShowroomBoxAt[i]);
    float hue, sat, wantHue, wantSat;
    HueSat(pic.At(static_cast<int>(p.x), static_cast<int>(p.y)), hue, sat);
    HueSat(kShowroomBoxColors[i], wantHue, wantSat);
    // Hue is compared rather than the colour itself, because lighting changes the brightness. The
    // saturation limit rules out a nearly grey pixel, whose hue would mean little.
    EXPECT_LT(HueDistance(hue, wantHue), 0.05f);
    EXPECT_GT(sat, 0.4f);
  }
}

TEST(Showroom, MorningLightIsDimmerAndWarmer) {
  engine::Engine day, morning;
  const Picture dayPic = Shoot({}, day);
  ShowroomOptions early;
  early.morning = true;
  const Picture morningPic = Shoot(early, morning);
  ASSERT_GT(dayPic.width, 0);
  ASSERT_GT(morningPic.width, 0);
  // The green box: bright in the day, and its red against blue tells the warmth.
  const engine::Vec3 p = ScreenOf(day, kShowroomBoxAt[1]);
  // One point serves both pictures, since the options move neither the camera nor the boxes.
  const engine::Color d = dayPic.At(static_cast<int>(p.x), static_cast<int>(p.y));
  const engine::Color m = morningPic.At(static_cast<int>(p.x), static_cast<int>(p.y));
  auto luma = [](engine::Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
  EXPECT_LT(luma(m), 0.8f * luma(d));
  // Comparing red to blue as a ratio leaves out overall brightness: a day ratio of 1.0 needs more
  // than 1.15 in the morning. The floor of 0.01 avoids dividing by zero.
  EXPECT_GT(m.r / std::max(m.b, 0.01f), 1.15f * d.r / std::max(d.b, 0.01f));
  // The unlit sky follows too.
  const engine::Color skyDay = dayPic.At(20, dayPic.height - 20),
                      skyMorning = morningPic.At(20, morningPic.height - 20);
  // Both samples lie 20 pixels in from the left and 20 down from the top, as y counts upward.
  EXPECT_LT(luma(skyMorning), luma(skyDay));
  EXPECT_GT(skyMorning.r / skyMorning.b, skyDay.r / skyDay.b);
}

TEST(Window, WithoutTheFocusTheGameWaitsAndResumesWithoutAJump) {
  engine::Engine engine;
  engine.RegisterScene("Showroom", [](engine::Scene& s) { BuildShowroom(s, {}); });
  engine.LoadScene("Showroom");
  engine::sdl::WindowOptions o;  // an open-ended run: the focus matters
  o.mute = true;
  o.ignoreRealPointer = true;
  auto focus = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  struct Seen {
    Uint64 wallMs;
    std::int64_t gameUs;
  };
  // Each frame records real time beside game time, so the pause can be measured on the first and
  // its effect looked for on the second.
  std::vector<Seen> seen;
  std::thread giveBack;
  const int code = engine::sdl::RunWindow(engine, o, [&](engine::Engine& e) {
    seen.push_back({SDL_GetTicks64(), e.GetTime().nowUs});
    if (seen.size() == 5) {
      focus(SDL_WINDOWEVENT_FOCUS_LOST);
      // No frame callback is expected during the pause, so the focus has to be given back from
      // another thread.
      giveBack = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        focus(SDL_WINDOWEVENT_FOCUS_GAINED);
      });
    }
    return seen.size() < 10;
  });
  // The thread uses locals of this test and must end before they go. It was never started if fewer
  // than five frames ran, hence the check.
  if (giveBack.joinable()) giveBack.join();
  EXPECT_EQ(code, 0);
  ASSERT_EQ(seen.size(), 10u);
  // Index 4 is the frame that gave the focus away and 5 the next one to run. The limit leaves 50
  // ms of slack under the 400 ms sleep.
  EXPECT_GE(seen[5].wallMs - seen[4].wallMs, 350u) << "no frame ran while the window had no focus";
  EXPECT_LT(seen[6].gameUs - seen[5].gameUs, 50000) << "the pause is not game time";
}
