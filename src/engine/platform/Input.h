// Input state of one frame: device type, touches, the primary mouse button
// and position. The front end fills it from SDL events; tests and the
// built-in player fill it by script. Screen points are window pixels with
// y growing upward.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class DeviceType { Desktop, Handheld, Other };

// Parts of the window that system UI, notches or rounded corners may cover,
// in window pixels from each edge.
struct Insets {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

// What the keyboard, a switch or a gamepad asked the menus for, in the
// game's own terms: the front end and scripts translate keys and buttons.
enum class NavAction { Next, Previous, Up, Down, Left, Right, Press, Back };

// What a play field tells the key pointer (KeyControls), written by the
// field's scene in every frame that it takes keys, read before the next.
struct KeyField {
  std::int64_t frame = -1;  // the frame that wrote it; older means no field takes keys
  float pixelsPerUnit = 0;  // screen pixels per world unit along x
  float homeX = 0;          // where the cursor first appears
  float pressY = 0;         // the screen y at which the key pointer presses
  bool drawing = false;     // a block is in hand: a held press moves the pointer on
};

// The key cursor: the screen point at which a key press starts a block.
struct KeyCursor {
  bool shown = false;
  Vec2 at{};
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  int fingerId = 0;
  Vec2 position{};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  DeviceType deviceType = DeviceType::Desktop;

  // With multi-touch off at most one touch is reported (the first one down).
  void SetMultiTouchEnabled(bool on) { multiTouch_ = on; }
  bool MultiTouchEnabled() const { return multiTouch_; }

  int TouchCount() const { return static_cast<int>(Touches().size()); }
  // Touch i of this frame; i must be below TouchCount().
  const Touch& GetTouch(int i) const { return Touches()[static_cast<std::size_t>(i)]; }
  const std::vector<Touch>& Touches() const;

  bool MouseButton(int button = 0) const { return button == 0 && mouseDown_; }
  Vec2 MousePosition() const { return mouse_; }

  // Written by the front end or a script.
  void SetMouse(Vec2 pos, bool down) {
    mouse_ = pos;
    mouseDown_ = down;
  }
  void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  const std::vector<Touch>& RawTouches() const { return touches_; }

  // Menu commands of this frame, oldest first; emptied after each frame.
  void PushNav(NavAction a) { nav_.push_back(a); }
  const std::vector<NavAction>& NavActions() const { return nav_; }
  void ClearNav() { nav_.clear(); }

  // Written by the play field, read by KeyControls before the next frame.
  KeyField keyField{};
  // Written by KeyControls; the play field draws it.
  KeyCursor keyCursor{};

  // Screen size in pixels, for cameras and the canvas.
  int screenWidth = 1280;
  int screenHeight = 720;
  // Controls and texts stay inside the screen minus these insets. The front end
  // fills them from the platform (or the --safe-area flag on the desktop).
  Insets safeArea{};

  // The pointer as the canvas sees it: the mouse on desktop, else the first touch.
  bool PointerDown() const;
  Vec2 PointerPosition() const;

 private:
  bool multiTouch_ = true;
  bool mouseDown_ = false;
  Vec2 mouse_{};
  std::vector<Touch> touches_;
  std::vector<NavAction> nav_;
  mutable std::vector<Touch> single_;
};

}  // namespace engine
