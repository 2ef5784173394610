// Keyboard, switch and gamepad in the game's terms. Keys and buttons become
// menu commands (NavAction) and, while a play field takes keys, a virtual
// pointer: a cursor moved left and right, a press at the cursor that moves
// the pointer rightwards at a steady pace while it is held, and a release.
// The rules and the canvas then see a press, a move and a release as from a
// finger. The front end's events and the script's commands both come in
// here, so the two behave alike.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Input.h"

namespace engine {

// The keys the game reacts to.
enum class Key { Left, Right, Up, Down, A, D, Tab, Return, Space, Escape, Backspace, Back, LeftShift, RightShift };
// The pad buttons it reacts to (a game controller's layout).
enum class PadButton { A, B, Back, Start, DpUp, DpDown, DpLeft, DpRight };
enum class PadAxis { LeftX, LeftY };

class KeyControls {
 public:
  // World units a second: a held press sizes a 4-unit block in about a second.
  static constexpr float kDragSpeed = 4;
  static constexpr float kCursorSpeed = 8;
  // One tap of Left or Right moves the cursor this far (world units).
  static constexpr float kCursorStep = 0.25f;
  // The stick moves the cursor beyond this deflection, in proportion.
  static constexpr float kStickDeadZone = 0.25f;
  // It counts as a direction for the menus beyond this, and lets go below kStickLetGo.
  static constexpr float kStickNavAt = 0.5f;
  static constexpr float kStickLetGo = 0.4f;
  // A held direction repeats its menu command after this long, then this often.
  static constexpr std::int64_t kRepeatDelayUs = 400'000;
  static constexpr std::int64_t kRepeatEveryUs = 120'000;

  // By SDL's names ("Space", "Return", "Left Shift"; pad "a", "dpleft";
  // axis "leftx"), in any case. Nothing for a name the game does not use.
  static std::optional<Key> KeyNamed(std::string_view name);
  static std::optional<PadButton> ButtonNamed(std::string_view name);
  static std::optional<PadAxis> AxisNamed(std::string_view name);
  // The names, comma-separated, for messages.
  static std::string KeyNames();
  static std::string ButtonNames();

  // Events, taken in order at the next BeforeFrame. Repeats of a key that is
  // already down are ignored: held directions repeat by themselves.
  void OnKey(Key k, bool down) { events_.push_back({Source(k), down, 0}); }
  void OnButton(PadButton b, bool down) { events_.push_back({Source(b), down, 0}); }
  // -1 to 1, y growing downward as a stick reports it; clamped.
  void OnAxis(PadAxis a, float value);
  // The mouse or a finger was used: the cursor hides and the keys leave the
  // pointer to it. A plain move does not interrupt a held key press.
  void PointerUsed(bool pressed);
  // Lets go of every key, button and stick (lost focus, pad gone).
  void Cancel();

  struct Clock {
    std::int64_t nowUs = 0;  // the engine's clock
    std::int64_t frame = 0;  // the engine's frame count
    bool paused = false;
    // Opens or closes the scene's pause menu; false when there is none to open or close.
    std::function<bool()> togglePause;
  };
  // Takes the events since the last call, then writes the frame's pointer
  // (while a play field takes keys and the cursor is shown), the cursor and
  // the menu commands into the input.
  void BeforeFrame(Input& in, const Clock& clock);

  bool CursorShown() const { return shown_; }
  float CursorX() const { return cursorX_; }

 private:
  enum Src : int {
    kLeft,
    kRight,
    kUp,
    kDown,
    kA,
    kD,
    kTab,
    kReturn,
    kSpace,
    kEscape,
    kBackspace,
    kBackKey,
    kLShift,
    kRShift,
    kPadA,
    kPadB,
    kPadBack,
    kPadStart,
    kPadUp,
    kPadDown,
    kPadLeft,
    kPadRight,
    kStickLeft,
    kStickRight,
    kStickUp,
    kStickDown,
    kSources
  };
  // What a held source is doing, decided when it went down.
  enum class Role : std::uint8_t { None, Plain, Nav, Pointer };
  struct Event {
    int source;  // kSources: an axis
    bool down;
    float value;  // axis value; x or y by `down`
  };
  static int Source(Key k);
  static int Source(PadButton b);

  void Down(int s, Input& in, const Clock& clock, bool field);
  void Up(int s);
  void Stick(float x, float y, Input& in, const Clock& clock, bool field);
  bool Holds(int s, Role r) const { return role_[static_cast<std::size_t>(s)] == r; }
  bool Pressing() const;
  void WritePointer(Input& in, float x, float y, bool down);
  void LetGoOfPointer(Input& in);

  std::vector<Event> events_;
  std::array<Role, kSources> role_{};
  std::array<bool, kSources> fresh_{};             // went down in this batch
  std::array<std::int64_t, kSources> repeatAt_{};  // next repeat of a held menu direction
  float stickX_ = 0, stickY_ = 0;
  int nudges_ = 0;  // taps of Left (-1) and Right (+1) not yet applied
  bool shown_ = false, placed_ = false, fieldWas_ = false;
  float cursorX_ = 0, drag_ = 0;
  std::int64_t lastUs_ = -1;
  // What was last written, to release a press and end a finger once.
  bool wrote_ = false, wroteDown_ = false;
  Vec2 wroteAt_{};
  bool touchEnded_ = false;
  bool cursorWritten_ = false;
};

}  // namespace engine
