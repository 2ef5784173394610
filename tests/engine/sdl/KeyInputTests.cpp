// SDL's key and game-controller events as the game reads them, without a
// display: the same KeyControls the scripts drive.
#include <gtest/gtest.h>

#include "engine/sdl/KeyInput.h"
#include "engine/sdl/PointerInput.h"

namespace {

using engine::NavAction;

SDL_Event KeyEvent(SDL_Keycode k, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event ButtonEvent(SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

SDL_Event AxisEvent(SDL_GameControllerAxis a, Sint16 v) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(a);
  e.caxis.value = v;
  return e;
}

// A play field 1000 pixels wide, 50 pixels to a world unit, home at 500.
struct Field {
  engine::Input in;
  engine::sdl::KeyInput keys;
  std::int64_t frame = 1, nowUs = 0;
  Field() { in.screenWidth = 1000; }
  // One frame: the field (if any) reports itself, the keys write the input.
  std::vector<NavAction> Frame(bool field, bool drawing = false) {
    in.ClearNav();
    if (field) in.keyField = {frame, 50, 500, 300, drawing};
    engine::KeyControls::Clock clock;
    clock.frame = frame;
    clock.nowUs = nowUs;
    keys.Controls().BeforeFrame(in, clock);
    ++frame;
    nowUs += 20'000;
    return in.NavActions();
  }
};

TEST(KeyInput, SdlKeysAndButtonsMapToTheGamesOwn) {
  EXPECT_EQ(engine::sdl::KeyOf(SDLK_KP_ENTER), engine::Key::Return);
  EXPECT_EQ(engine::sdl::KeyOf(SDLK_AC_BACK), engine::Key::Back);
  EXPECT_EQ(engine::sdl::KeyOf(SDLK_d), engine::Key::D);
  EXPECT_FALSE(engine::sdl::KeyOf(SDLK_q));
  EXPECT_EQ(engine::sdl::ButtonOf(SDL_CONTROLLER_BUTTON_DPAD_LEFT), engine::PadButton::DpLeft);
  EXPECT_EQ(engine::sdl::ButtonOf(SDL_CONTROLLER_BUTTON_START), engine::PadButton::Start);
  EXPECT_FALSE(engine::sdl::ButtonOf(SDL_CONTROLLER_BUTTON_X));
  // Every name a script may use is SDL's own name for the same key.
  for (const char* name : {"Left", "Right", "Up", "Down", "A", "D", "Tab", "Return", "Space", "Escape", "Backspace",
                           "Left Shift", "Right Shift", "Keypad Enter", "AC Back"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(engine::KeyControls::KeyNamed(name), engine::sdl::KeyOf(SDL_GetKeyFromName(name)));
  }
  for (const char* name : {"a", "b", "back", "start", "dpup", "dpdown", "dpleft", "dpright"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(engine::KeyControls::ButtonNamed(name),
              engine::sdl::ButtonOf(SDL_GameControllerGetButtonFromString(name)));
  }
}

TEST(KeyInput, RepeatsFromTheSystemAreIgnoredAndOtherEventsAreNotTaken) {
  Field f;
  EXPECT_TRUE(f.keys.Handle(KeyEvent(SDLK_TAB, true)));
  EXPECT_TRUE(f.keys.Handle(KeyEvent(SDLK_TAB, true, /*repeat=*/true)));
  EXPECT_EQ(f.Frame(false), std::vector<NavAction>{NavAction::Next});
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  EXPECT_FALSE(f.keys.Handle(motion));
}

TEST(KeyInput, PadButtonsAndTheStickDriveTheCursorAndAPressOnTheField) {
  Field f;
  f.Frame(true);
  EXPECT_FALSE(f.in.keyCursor.shown) << "no cursor before a key or button";
  f.keys.Handle(ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
  EXPECT_TRUE(f.Frame(true).empty()) << "on the field the d-pad is the cursor's";
  EXPECT_TRUE(f.in.keyCursor.shown);
  EXPECT_FLOAT_EQ(f.in.keyCursor.at.x, 500 + 0.25f * 50);
  f.keys.Handle(ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false));
  // Full stick left for 10 frames: 8 units a second.
  f.keys.Handle(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, -32768));
  f.Frame(true);
  for (int i = 0; i < 10; ++i) f.Frame(true);
  f.keys.Handle(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0));
  f.Frame(true);
  EXPECT_NEAR(f.in.keyCursor.at.x, 512.5f - 10 * 0.16f * 50, 0.01f);
  const float cursor = f.in.keyCursor.at.x;
  // A pressed at the cursor; while a block is drawn the pointer moves on at 4 units a second.
  f.keys.Handle(ButtonEvent(SDL_CONTROLLER_BUTTON_A, true));
  f.Frame(true);
  EXPECT_TRUE(f.in.MouseButton(0));
  EXPECT_EQ(f.in.MousePosition(), (engine::Vec2{cursor, 300}));
  for (int i = 0; i < 25; ++i) f.Frame(true, /*drawing=*/true);
  EXPECT_NEAR(f.in.MousePosition().x, cursor + 25 * 0.08f * 50, 0.01f);
  // The pad is pulled out: what it held is let go of where the pointer stood.
  const float at = f.in.MousePosition().x;
  f.keys.Controls().Cancel();
  f.Frame(true, true);
  EXPECT_FALSE(f.in.MouseButton(0));
  EXPECT_FLOAT_EQ(f.in.MousePosition().x, at);
  f.Frame(true);
  EXPECT_FLOAT_EQ(f.in.MousePosition().x, cursor) << "the pointer goes back to the cursor";
}

TEST(KeyInput, TheMouseHidesTheCursorAndTheFieldGoingAwayLetsGo) {
  Field f;
  f.Frame(true);
  f.keys.Handle(KeyEvent(SDLK_SPACE, true));
  f.Frame(true);
  ASSERT_TRUE(f.in.MouseButton(0));
  f.keys.Controls().PointerUsed(false);  // a plain move does not take a held press away
  f.Frame(true, true);
  EXPECT_TRUE(f.in.keyCursor.shown);
  EXPECT_TRUE(f.in.MouseButton(0));
  // No field reports itself (pause, the round's end, another scene): released once.
  f.Frame(false);
  EXPECT_FALSE(f.in.MouseButton(0));
  EXPECT_FALSE(f.in.keyCursor.shown);
  f.in.SetMouse({7, 7}, true);  // someone else's pointer from now on
  f.Frame(false);
  EXPECT_EQ(f.in.MousePosition(), (engine::Vec2{7, 7}));
  // The field is back with the cursor: Space, still held from before, must be pressed again.
  f.Frame(true);
  EXPECT_TRUE(f.in.keyCursor.shown);
  EXPECT_FALSE(f.in.MouseButton(0));
  f.keys.Handle(KeyEvent(SDLK_SPACE, false));
  f.keys.Handle(KeyEvent(SDLK_SPACE, true));
  f.Frame(true);
  EXPECT_TRUE(f.in.MouseButton(0));
  EXPECT_TRUE(f.in.keyCursor.shown);
  f.keys.Handle(KeyEvent(SDLK_SPACE, false));
  f.Frame(true);
  // A click hides the cursor and leaves the pointer alone.
  f.keys.Controls().PointerUsed(true);
  f.in.SetMouse({9, 9}, false);
  f.Frame(true);
  EXPECT_FALSE(f.in.keyCursor.shown);
  EXPECT_EQ(f.in.MousePosition(), (engine::Vec2{9, 9}));
}

TEST(KeyInput, OnATouchScreenTheKeyPointerIsAFinger) {
  Field f;
  f.in.deviceType = engine::DeviceType::Handheld;
  f.Frame(true);
  f.keys.Handle(KeyEvent(SDLK_RETURN, true));
  f.Frame(true);
  ASSERT_EQ(f.in.RawTouches().size(), 1u);
  EXPECT_EQ(f.in.RawTouches()[0].phase, engine::TouchPhase::Began);
  f.Frame(true, true);
  EXPECT_EQ(f.in.RawTouches()[0].phase, engine::TouchPhase::Moved);
  f.keys.Handle(KeyEvent(SDLK_RETURN, false));
  f.Frame(true);
  ASSERT_EQ(f.in.RawTouches().size(), 1u);
  EXPECT_EQ(f.in.RawTouches()[0].phase, engine::TouchPhase::Ended);
  f.Frame(true);
  EXPECT_TRUE(f.in.RawTouches().empty());
  EXPECT_FALSE(f.in.MouseButton(0)) << "the mouse is left alone";
}

}  // namespace

// A pad plugged in while the game runs is opened and plays; pulled out while
// its A is held, it is closed and the press is let go. SDL's virtual joystick
// stands in for the hardware, with the events SDL itself sends for it.
TEST(KeyInput, APadPluggedInWhilePlayingIsOpenedAndPullingItOutLetsGo) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  Field f;
  if (!f.keys.StartPads()) GTEST_SKIP() << "this SDL has no game-controller subsystem";
  // Drains SDL's queue into the game, as the front end's loop does.
  const auto pump = [&] {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) f.keys.Handle(e);
  };
  pump();
  ASSERT_EQ(f.keys.PadCount(), 0u);

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  pump();
  ASSERT_EQ(f.keys.PadCount(), 1u) << "the pad plugged in is opened";
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(stick, nullptr);

  f.Frame(true);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickUpdate();
  pump();
  f.Frame(true);
  EXPECT_TRUE(f.in.MouseButton(0)) << "its A presses on the field";

  SDL_JoystickDetachVirtual(index);
  pump();
  EXPECT_EQ(f.keys.PadCount(), 0u) << "the pad pulled out is closed";
  f.Frame(true, true);
  EXPECT_FALSE(f.in.MouseButton(0)) << "what it held is let go";
  f.keys.ClosePads();
}
