// SDL mouse and finger events to the engine's pointer state, so that one
// drag counts once whichever way the device reports it.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/platform/Input.h"

namespace engine::sdl {

class PointerInput {
 public:
  // Touch mode reads finger events and ignores every mouse event (a touch
  // screen sends a mouse event for each finger too, and in this mode the mouse
  // is turned into fingers by SDL); desktop mode reads the mouse and ignores fingers.
  void SetTouchMode(bool on);
  bool TouchMode() const { return touchMode_; }
  // Window size in points and the drawable size in pixels; positions are
  // reported in drawable pixels with y growing upward.
  void SetScreen(int windowW, int windowH, int drawableW, int drawableH);
  // What an event did to the pointer, so that the key cursor can give way to it.
  enum class Use { None, Move, Press };
  Use Handle(const SDL_Event& e);
  // Lets go of everything, as when the window loses the focus.
  void Cancel();
  // Writes this frame's pointer into the input, but only while something is
  // going on: an idle pointer leaves scripted input alone. A press and release
  // within one frame is reported as held for that frame, released in the next.
  void Apply(engine::Input& input);

 private:
  struct Finger {
    SDL_FingerID sdlId = 0;
    int id = 0;
    engine::Vec2 pos{};
    bool began = true;
    bool moved = false;
    bool lifted = false;
    bool cancelled = false;
  };
  engine::Vec2 MousePoint(int x, int y) const;
  engine::Vec2 FingerPoint(float x, float y) const;
  Finger* FindFinger(SDL_FingerID id);
  int FreeFingerId() const;

  bool touchMode_ = false;
  int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;

  engine::Vec2 mouse_{};
  bool mouseDown_ = false;
  bool pressedSinceApply_ = false;
  bool releasePending_ = false;
  bool mouseDirty_ = false;

  std::vector<Finger> fingers_;  // in the order they went down
  bool touchDirty_ = false;
};

}  // namespace engine::sdl
