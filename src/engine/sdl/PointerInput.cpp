/*
 * Gathers pointer events as they arrive and hands the engine one consistent state per call to
 * Apply. Handle converts positions to drawable pixels at once, using the sizes from the latest
 * SetScreen, and marks the mouse or the fingers dirty. Apply writes what is dirty and then
 * advances the state, so a press and its release are seen in separate frames. Touch mode decides
 * which of the two sources Handle listens to.
 */
#include "engine/sdl/PointerInput.h"

#include <algorithm>

namespace engine::sdl {

void PointerInput::SetTouchMode(bool on) {
  if (on == touchMode_) return;
  // Cancel comes first because events from the old mode are ignored after the switch, and a held
  // press would never see its release.
  Cancel();
  touchMode_ = on;
}

void PointerInput::SetScreen(int windowW, int windowH, int drawableW, int drawableH) {
  // At least 1, so that MousePoint never divides by zero.
  windowW_ = std::max(windowW, 1);
  windowH_ = std::max(windowH, 1);
  drawableW_ = std::max(drawableW, 1);
  drawableH_ = std::max(drawableH, 1);
}

engine::Vec2 PointerInput::MousePoint(int x, int y) const {
  // Window points to drawable pixels (high-DPI), pixel centres, y flipped.
  const float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
  const float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
  // With an 800x600 window and a 1600x1200 drawable, point (0, 0) becomes (1, 1199).
  return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(drawableH_) - (static_cast<float>(y) + 0.5f) * sy};
}

engine::Vec2 PointerInput::FingerPoint(float x, float y) const {
  // SDL gives finger positions as fractions of the window, so only the drawable size matters; y =
  // 0 is the top and maps to drawableH_.
  return {std::clamp(x, 0.0f, 1.0f) * static_cast<float>(drawableW_),
          (1.0f - std::clamp(y, 0.0f, 1.0f)) * static_cast<float>(drawableH_)};
}

PointerInput::Finger* PointerInput::FindFinger(SDL_FingerID id) {
  for (Finger& f : fingers_) {
    // A lifted finger stays listed until Apply has reported it. Skipping it lets a new touch with
    // the same SDL id get its own entry.
    if (f.sdlId == id && !f.lifted) return &f;
  }
  return nullptr;
}

// The lowest id not in the list, where lifted fingers still hold theirs. With 0 and 2 in use the
// result is 1.
int PointerInput::FreeFingerId() const {
  for (int id = 0;; ++id) {
    const bool used = std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
    if (!used) return id;
  }
}

PointerInput::Use PointerInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (touchMode_) return Use::None;
      mouse_ = MousePoint(e.motion.x, e.motion.y);
      mouseDirty_ = true;
      return Use::Move;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (touchMode_ || e.button.button != SDL_BUTTON_LEFT) return Use::None;
      mouse_ = MousePoint(e.button.x, e.button.y);
      mouseDirty_ = true;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        mouseDown_ = true;
        pressedSinceApply_ = true;
        // A new press overrides a waiting release, so press, release, press within one frame stays
        // held.
        releasePending_ = false;
      } else if (pressedSinceApply_) {
        releasePending_ = true;  // the game still sees the press this frame
      } else {
        mouseDown_ = false;
      }
      return e.type == SDL_MOUSEBUTTONDOWN ? Use::Press : Use::Move;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!touchMode_) return Use::None;
      const engine::Vec2 p = FingerPoint(e.tfinger.x, e.tfinger.y);
      Finger* f = FindFinger(e.tfinger.fingerId);
      // A second down event for a finger already listed only updates its position.
      if (e.type == SDL_FINGERDOWN && !f) {
        Finger n;
        n.sdlId = e.tfinger.fingerId;
        n.id = FreeFingerId();
        n.pos = p;
        fingers_.push_back(n);
      } else if (f) {
        if (f->pos.x != p.x || f->pos.y != p.y) f->moved = true;
        f->pos = p;
        if (e.type == SDL_FINGERUP) f->lifted = true;
      }
      touchDirty_ = true;
      return e.type == SDL_FINGERDOWN ? Use::Press : Use::Move;
    }
    default:
      return Use::None;
  }
}

void PointerInput::Cancel() {
  // Unlike an ordinary release this does not wait for Apply, so a press not yet applied is dropped
  // unseen.
  if (mouseDown_ || releasePending_) {
    mouseDown_ = false;
    releasePending_ = false;
    mouseDirty_ = true;
  }
  for (Finger& f : fingers_) {
    if (!f.lifted) {
      f.lifted = true;
      f.cancelled = true;
    }
  }
  if (!fingers_.empty()) touchDirty_ = true;
}

void PointerInput::Apply(engine::Input& input) {
  if (mouseDirty_) {
    input.SetMouse(mouse_, mouseDown_);
    pressedSinceApply_ = false;
    // After a click within one frame, this call has written true; clearing mouseDown_ now makes
    // the next call write false.
    if (releasePending_) {
      mouseDown_ = false;
      releasePending_ = false;  // written next frame: the dirty flag stays
    } else {
      mouseDirty_ = false;
    }
  }
  if (!touchDirty_ && fingers_.empty()) return;
  std::vector<engine::Touch> touches;
  touches.reserve(fingers_.size());
  for (Finger& f : fingers_) {
    engine::Touch t;
    t.fingerId = f.id;
    t.position = f.pos;
    // Tested before lifted, so a quick tap reads Began now and Ended in the next call.
    if (f.began) {
      t.phase = engine::TouchPhase::Began;
    } else if (f.lifted) {
      t.phase = f.cancelled ? engine::TouchPhase::Cancelled : engine::TouchPhase::Ended;
    } else {
      t.phase = f.moved ? engine::TouchPhase::Moved : engine::TouchPhase::Stationary;
    }
    touches.push_back(t);
  }
  // A finger that ended was reported once; one that began and ended within
  // the frame reports its end next time.
  std::erase_if(fingers_, [](const Finger& f) { return f.lifted && !f.began; });
  // These flags last for one report; a finger with no further events then reads Stationary.
  for (Finger& f : fingers_) {
    f.began = false;
    f.moved = false;
  }
  // After the last one ends, one more write clears the list.
  touchDirty_ = !touches.empty();
  // The list is moved away here, so the emptiness test has to come before it.
  input.SetTouches(std::move(touches));
}

}  // namespace engine::sdl
