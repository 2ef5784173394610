// SDL events to the engine's pointer: one drag counts once in either mode,
// positions are drawable pixels with y up, and quick clicks are not lost.
#include <gtest/gtest.h>

#include <vector>

#include "engine/sdl/PointerInput.h"

using engine::Input;
using engine::TouchPhase;
using engine::sdl::PointerInput;

namespace {

SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMove(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 7, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// A touch screen reports each step of a drag twice: as a finger and as a
// mouse event made up from it. Both arrive in every frame.
struct Step {
  Uint32 finger;
  float fx, fy;
  SDL_Event mouse;
};
std::vector<Step> TouchDragSentTwice() {
  // Window 400x200 points; the drag goes from x 100 to 300 at y 50.
  return {{SDL_FINGERDOWN, 0.25f, 0.25f, MouseButton(true, 100, 50, SDL_TOUCH_MOUSEID)},
          {SDL_FINGERMOTION, 0.5f, 0.25f, MouseMove(200, 50, SDL_TOUCH_MOUSEID)},
          {SDL_FINGERMOTION, 0.75f, 0.25f, MouseMove(300, 50, SDL_TOUCH_MOUSEID)},
          {SDL_FINGERUP, 0.75f, 0.25f, MouseButton(false, 300, 50, SDL_TOUCH_MOUSEID)}};
}

}  // namespace

TEST(PointerInput, OneTouchDragCountsOnceInEitherMode) {
  for (bool touchMode : {false, true}) {
    SCOPED_TRACE(touchMode ? "touch mode" : "desktop mode");
    PointerInput p;
    p.SetTouchMode(touchMode);
    p.SetScreen(400, 200, 400, 200);
    Input in;
    int begun = 0, ended = 0, pressedFrames = 0;
    std::vector<float> xs;
    for (const Step& s : TouchDragSentTwice()) {
      p.Handle(Finger(s.finger, s.fx, s.fy));
      p.Handle(s.mouse);
      p.Apply(in);
      if (touchMode) {
        ASSERT_LE(in.TouchCount(), 1);
        EXPECT_FALSE(in.MouseButton());
        if (in.TouchCount() == 1) {
          xs.push_back(in.GetTouch(0).position.x);
          begun += in.GetTouch(0).phase == TouchPhase::Began;
          ended += in.GetTouch(0).phase == TouchPhase::Ended;
        }
      } else {
        EXPECT_EQ(in.TouchCount(), 0);
        pressedFrames += in.MouseButton();
        xs.push_back(in.MousePosition().x);
      }
    }
    p.Apply(in);
    if (touchMode) {
      EXPECT_EQ(begun, 1);
      EXPECT_EQ(ended, 1);
      EXPECT_EQ(in.TouchCount(), 0) << "the list is cleared after the end was reported";
    } else {
      EXPECT_EQ(pressedFrames, 3);
      EXPECT_FALSE(in.MouseButton());
    }
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_NEAR(xs[0], 100, 1);
    EXPECT_NEAR(xs[2], 300, 1);
  }
}

TEST(PointerInput, TouchModeTakesTheMouseOnlyAsSdlMadeFingers) {
  // In touch mode SDL turns the mouse into fingers of its own device; the
  // real mouse events that come along must not press a second time.
  PointerInput p;
  p.SetTouchMode(true);
  p.SetScreen(400, 200, 400, 200);
  Input in;
  p.Handle(MouseButton(true, 40, 20));
  p.Handle(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 0, SDL_MOUSE_TOUCHID));
  p.Apply(in);
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FALSE(in.MouseButton());
}

TEST(PointerInput, HighDpiDrawablePixelsWithYUp) {
  PointerInput p;
  p.SetScreen(640, 360, 1280, 720);  // two drawable pixels per window point
  Input in;
  p.Handle(MouseMove(0, 0));
  p.Apply(in);
  EXPECT_NEAR(in.MousePosition().x, 1, 0.01);
  EXPECT_NEAR(in.MousePosition().y, 719, 0.01) << "the top row of the window is the top of the screen";
  p.Handle(MouseMove(320, 359));
  p.Apply(in);
  EXPECT_NEAR(in.MousePosition().x, 641, 0.01);
  EXPECT_NEAR(in.MousePosition().y, 1, 0.01);

  p.SetTouchMode(true);
  p.Handle(Finger(SDL_FINGERDOWN, 0.5f, 0.25f));
  p.Apply(in);
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_NEAR(in.GetTouch(0).position.x, 640, 0.01);
  EXPECT_NEAR(in.GetTouch(0).position.y, 540, 0.01);
}

TEST(PointerInput, PressAndReleaseWithinOneFrameIsSeenForOneFrame) {
  PointerInput p;
  p.SetScreen(400, 200, 400, 200);
  Input in;
  p.Handle(MouseButton(true, 10, 10));
  p.Handle(MouseButton(false, 12, 10));
  p.Apply(in);
  EXPECT_TRUE(in.MouseButton());
  p.Apply(in);
  EXPECT_FALSE(in.MouseButton());

  // The same for a tap on a touch screen: Began now, Ended next frame, then nothing.
  p.SetTouchMode(true);
  p.Handle(Finger(SDL_FINGERDOWN, 0.5f, 0.5f));
  p.Handle(Finger(SDL_FINGERUP, 0.5f, 0.5f));
  std::vector<TouchPhase> seen;
  for (int frame = 0; frame < 3; ++frame) {
    p.Apply(in);
    if (in.TouchCount() > 0) seen.push_back(in.GetTouch(0).phase);
  }
  EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

TEST(PointerInput, AnIdlePointerLeavesScriptedInputAlone) {
  PointerInput p;
  p.SetScreen(400, 200, 400, 200);
  Input in;
  p.Handle(MouseMove(5, 5));
  p.Apply(in);
  in.SetMouse({123, 45}, true);  // a script holds the button down
  in.SetTouches({engine::Touch{3, {9, 9}, TouchPhase::Stationary}});
  for (int frame = 0; frame < 3; ++frame) p.Apply(in);
  EXPECT_TRUE(in.MouseButton());
  EXPECT_EQ(in.MousePosition().x, 123);
  EXPECT_EQ(in.TouchCount(), 1);
}

TEST(PointerInput, LosingTheFocusLetsGo) {
  PointerInput p;
  p.SetScreen(400, 200, 400, 200);
  Input in;
  p.Handle(MouseButton(true, 10, 10));
  p.Apply(in);
  ASSERT_TRUE(in.MouseButton());
  p.Cancel();
  p.Apply(in);
  EXPECT_FALSE(in.MouseButton());

  p.SetTouchMode(true);
  p.Handle(Finger(SDL_FINGERDOWN, 0.5f, 0.5f));
  p.Apply(in);
  p.Cancel();
  p.Apply(in);
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Cancelled);
}
