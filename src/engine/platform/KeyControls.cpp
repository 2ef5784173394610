/*
 * Turns queued key, button and stick events into menu commands and a simulated mouse or finger. A
 * source gets its role when it goes down, and BeforeFrame applies the batch in order, repeats held
 * menu directions, then moves the cursor and writes the pointer. The role array ties this
 * together: Down sets it, Up clears it, and the repeat and movement code reads it. What was last
 * written to the input is remembered too, so that a press can still be released after the play
 * field has gone.
 */
#include "engine/platform/KeyControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {
namespace {

// The value is a plain int so that one Find and one List serve both the keys and the pad buttons.
struct Named {
  const char* name;
  int value;
};

// SDL's own spellings, so that a script can be read beside SDL's documentation.
constexpr Named kKeyNames[] = {
    {"Left", static_cast<int>(Key::Left)},
    {"Right", static_cast<int>(Key::Right)},
    {"Up", static_cast<int>(Key::Up)},
    {"Down", static_cast<int>(Key::Down)},
    {"A", static_cast<int>(Key::A)},
    {"D", static_cast<int>(Key::D)},
    {"Tab", static_cast<int>(Key::Tab)},
    {"Return", static_cast<int>(Key::Return)},
    {"Keypad Enter", static_cast<int>(Key::Return)},
    {"Space", static_cast<int>(Key::Space)},
    {"Escape", static_cast<int>(Key::Escape)},
    {"Backspace", static_cast<int>(Key::Backspace)},
    {"AC Back", static_cast<int>(Key::Back)},
    {"Left Shift", static_cast<int>(Key::LeftShift)},
    {"Right Shift", static_cast<int>(Key::RightShift)},
};

constexpr Named kButtonNames[] = {
    {"a", static_cast<int>(PadButton::A)},           {"b", static_cast<int>(PadButton::B)},
    {"back", static_cast<int>(PadButton::Back)},     {"start", static_cast<int>(PadButton::Start)},
    {"dpup", static_cast<int>(PadButton::DpUp)},     {"dpdown", static_cast<int>(PadButton::DpDown)},
    {"dpleft", static_cast<int>(PadButton::DpLeft)}, {"dpright", static_cast<int>(PadButton::DpRight)},
};

bool SameWord(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for a negative char, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <std::size_t N>
std::optional<int> Find(const Named (&table)[N], std::string_view name) {
  for (const Named& n : table) {
    if (SameWord(n.name, name)) return n.value;
  }
  return std::nullopt;
}

template <std::size_t N>
std::string List(const Named (&table)[N]) {
  std::string out;
  for (const Named& n : table) {
    if (!out.empty()) out += ", ";
    out += n.name;
  }
  return out;
}

}  // namespace

std::optional<Key> KeyControls::KeyNamed(std::string_view name) {
  const auto v = Find(kKeyNames, name);
  return v ? std::optional<Key>(static_cast<Key>(*v)) : std::nullopt;
}

std::optional<PadButton> KeyControls::ButtonNamed(std::string_view name) {
  const auto v = Find(kButtonNames, name);
  return v ? std::optional<PadButton>(static_cast<PadButton>(*v)) : std::nullopt;
}

std::optional<PadAxis> KeyControls::AxisNamed(std::string_view name) {
  if (SameWord(name, "leftx")) return PadAxis::LeftX;
  if (SameWord(name, "lefty")) return PadAxis::LeftY;
  return std::nullopt;
}

std::string KeyControls::KeyNames() { return List(kKeyNames); }
std::string KeyControls::ButtonNames() { return List(kButtonNames); }

int KeyControls::Source(Key k) {
  switch (k) {
    case Key::Left:
      return kLeft;
    case Key::Right:
      return kRight;
    case Key::Up:
      return kUp;
    case Key::Down:
      return kDown;
    case Key::A:
      return kA;
    case Key::D:
      return kD;
    case Key::Tab:
      return kTab;
    case Key::Return:
      return kReturn;
    case Key::Space:
      return kSpace;
    case Key::Escape:
      return kEscape;
    case Key::Backspace:
      return kBackspace;
    case Key::Back:
      return kBackKey;
    case Key::LeftShift:
      return kLShift;
    case Key::RightShift:
      return kRShift;
  }
  // Reached only by a value that matches no enumerator.
  return kTab;
}

int KeyControls::Source(PadButton b) {
  switch (b) {
    case PadButton::A:
      return kPadA;
    case PadButton::B:
      return kPadB;
    case PadButton::Back:
      return kPadBack;
    case PadButton::Start:
      return kPadStart;
    case PadButton::DpUp:
      return kPadUp;
    case PadButton::DpDown:
      return kPadDown;
    case PadButton::DpLeft:
      return kPadLeft;
    case PadButton::DpRight:
      return kPadRight;
  }
  return kPadA;
}

void KeyControls::OnAxis(PadAxis a, float value) {
  // NaN would pass through clamp unchanged and spoil the cursor position, so a value that is not
  // finite counts as a centred stick.
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, -1.0f, 1.0f);
  events_.push_back({kSources, a == PadAxis::LeftX, value});
}

void KeyControls::PointerUsed(bool pressed) {
  if (!shown_ || (!pressed && Pressing())) return;
  shown_ = false;
  for (Role& r : role_) {
    // A key that is still held loses the pointer until another down event arrives for it. Menu and
    // plain roles are left as they are.
    if (r == Role::Pointer) r = Role::None;
  }
  drag_ = 0;
  nudges_ = 0;
  // The real pointer writes its own state from now on.
  wrote_ = false;
  touchEnded_ = false;
}

// Writes nothing to the input itself: a pointer press in progress ends at the next BeforeFrame,
// which finds no key pressing and writes the release.
void KeyControls::Cancel() {
  events_.clear();
  role_.fill(Role::None);
  stickX_ = stickY_ = 0;
  nudges_ = 0;
}

bool KeyControls::Pressing() const {
  return Holds(kSpace, Role::Pointer) || Holds(kReturn, Role::Pointer) || Holds(kPadA, Role::Pointer);
}

namespace {
NavAction DirectionOf(int dir) {
  switch (dir) {
    case 0:
      return NavAction::Left;
    case 1:
      return NavAction::Right;
    case 2:
      return NavAction::Up;
    default:
      return NavAction::Down;
  }
}
}  // namespace

void KeyControls::Down(int s, Input& in, const Clock& clock, bool field) {
  const auto i = static_cast<std::size_t>(s);
  if (role_[i] != Role::None) return;  // already down
  // Marks the source for this frame, so that a tap gives its single step or command without also
  // counting as held time.
  fresh_[i] = true;
  // 0 left, 1 right, 2 up, 3 down; -1 none.
  int dir = -1;
  switch (s) {
    case kLeft:
    case kPadLeft:
    case kStickLeft:
      dir = 0;
      break;
    case kRight:
    case kPadRight:
    case kStickRight:
      dir = 1;
      break;
    case kUp:
    case kPadUp:
    case kStickUp:
      dir = 2;
      break;
    case kDown:
    case kPadDown:
    case kStickDown:
      dir = 3;
      break;
    default:
      break;
  }
  const bool sideways = dir == 0 || dir == 1 || s == kA || s == kD;
  // Up and down stay menu commands even while a field takes keys. Without a field, A and D fall
  // through to the plain role and send nothing.
  if (field && (sideways || s == kSpace || s == kReturn || s == kPadA)) {
    role_[i] = Role::Pointer;
    if (!shown_) {
      shown_ = true;
      // The cursor starts at home once; when it is shown again later it is still where it was
      // left.
      if (!placed_) cursorX_ = in.keyField.homeX;
      placed_ = true;
    }
    // A tap moves the cursor a step; the stick moves it in proportion instead.
    if (sideways && s != kStickLeft && s != kStickRight && !Pressing()) nudges_ += (dir == 0 || s == kA) ? -1 : 1;
    return;
  }
  if (dir >= 0) {
    role_[i] = Role::Nav;
    in.PushNav(DirectionOf(dir));
    repeatAt_[i] = clock.nowUs + kRepeatDelayUs;
    return;
  }
  role_[i] = Role::Plain;
  switch (s) {
    case kTab: {
      // Shift sends no command; its role is only looked up here, so it must go down before Tab to
      // reverse the direction.
      const bool shift = role_[kLShift] != Role::None || role_[kRShift] != Role::None;
      in.PushNav(shift ? NavAction::Previous : NavAction::Next);
      break;
    }
    case kReturn:
    case kSpace:
    case kPadA:
      in.PushNav(NavAction::Press);
      break;
    case kEscape:
    case kBackspace:
    case kBackKey:
    case kPadB:
    case kPadBack:
      // The pause menu opens and closes first; where there is none, it is a step back.
      if (!(clock.togglePause && clock.togglePause())) in.PushNav(NavAction::Back);
      break;
    case kPadStart:
      if (clock.togglePause) clock.togglePause();
      break;
    default:
      break;
  }
}

void KeyControls::Up(int s) { role_[static_cast<std::size_t>(s)] = Role::None; }

void KeyControls::Stick(float x, float y, Input& in, const Clock& clock, bool field) {
  stickX_ = x;
  stickY_ = y;
  // The gap between the two thresholds stops a trembling stick from sending one command after
  // another: 0.45 keeps a direction held but does not start one. Letting go comes before pressing,
  // so a flick from -1 to 1 within one event releases the left side and then presses the right.
  auto edge = [&](int negative, int positive, float v) {
    const bool neg = role_[static_cast<std::size_t>(negative)] != Role::None;
    const bool pos = role_[static_cast<std::size_t>(positive)] != Role::None;
    if (neg && v > -kStickLetGo) Up(negative);
    if (pos && v < kStickLetGo) Up(positive);
    if (!neg && v <= -kStickNavAt) Down(negative, in, clock, field);
    if (!pos && v >= kStickNavAt) Down(positive, in, clock, field);
  };
  edge(kStickLeft, kStickRight, x);
  edge(kStickUp, kStickDown, y);
}

void KeyControls::BeforeFrame(Input& in, const Clock& clock) {
  // The field's numbers count only when their frame matches the clock's. The scale must be
  // positive too, as every movement below is multiplied by it.
  const bool field = in.keyField.frame == clock.frame && !clock.paused && in.keyField.pixelsPerUnit > 0;
  // Keys that drove the pointer must be pressed again once the field is back.
  if (!field && fieldWas_) {
    for (Role& r : role_) {
      if (r == Role::Pointer) r = Role::None;
    }
    nudges_ = 0;
  }
  fieldWas_ = field;

  // Must come before the events: Down sets these flags in the loop below, and the rest of this
  // call reads them.
  fresh_.fill(false);
  // Like a key, a stick that leaves its rest in this batch moves the cursor from the next frame on.
  const bool stickWasAtRest = std::fabs(stickX_) <= kStickDeadZone;
  for (const Event& e : events_) {
    if (e.source == kSources) {
      // An event carries one axis, so the other keeps its last value.
      Stick(e.down ? e.value : stickX_, e.down ? stickY_ : e.value, in, clock, field);
    } else if (e.down) {
      Down(e.source, in, clock, field);
    } else {
      Up(e.source);
    }
  }
  events_.clear();

  // Held menu directions repeat.
  for (int s = 0; s < kSources; ++s) {
    const auto i = static_cast<std::size_t>(s);
    if (role_[i] != Role::Nav || fresh_[i] || clock.nowUs < repeatAt_[i]) continue;
    int dir = 3;
    if (s == kLeft || s == kPadLeft || s == kStickLeft) dir = 0;
    if (s == kRight || s == kPadRight || s == kStickRight) dir = 1;
    if (s == kUp || s == kPadUp || s == kStickUp) dir = 2;
    in.PushNav(DirectionOf(dir));
    // A press at 0 repeats at 400000; if that is noticed at 410000, the next is still due at
    // 520000, so late frames do not stretch the pace. After a stall until 1000000 the max gives
    // 1000001, which skips most of the missed repeats instead of sending one in every frame until
    // the schedule catches up.
    repeatAt_[i] = std::max(repeatAt_[i] + kRepeatEveryUs, clock.nowUs + 1);
  }

  // The first call has no earlier time to measure from, and a clock that steps back counts as no
  // time passed, so neither makes the cursor jump.
  const float seconds =
      lastUs_ < 0 ? 0.0f : static_cast<float>(std::max<std::int64_t>(clock.nowUs - lastUs_, 0)) / 1e6f;
  lastUs_ = clock.nowUs;

  if (!field || !shown_) {
    // Hides only a cursor that was written from here, and only once.
    if (cursorWritten_) in.keyCursor.shown = false;
    cursorWritten_ = false;
    LetGoOfPointer(in);
    return;
  }
  const float perUnit = in.keyField.pixelsPerUnit;
  const float width = static_cast<float>(std::max(in.screenWidth, 1));
  const bool pressing = Pressing();
  if (!pressing) {
    drag_ = 0;
    float dir = 0;
    // A key that went down in this batch has already added its step to nudges_; it counts as held
    // from the next frame.
    auto held = [&](int s) {
      return role_[static_cast<std::size_t>(s)] == Role::Pointer && !fresh_[static_cast<std::size_t>(s)];
    };
    if (held(kLeft) || held(kA) || held(kPadLeft)) dir -= 1;
    if (held(kRight) || held(kD) || held(kPadRight)) dir += 1;
    if (dir == 0 && !stickWasAtRest && std::fabs(stickX_) > kStickDeadZone) {
      // Measured from the edge of the dead zone, so the speed grows from zero without a jump:
      // 0.625 gives 0.5 and 1 gives 1.
      dir = std::copysign((std::fabs(stickX_) - kStickDeadZone) / (1 - kStickDeadZone), stickX_);
    }
    // At 40 pixels per unit a tap moves the cursor 0.25 * 40 = 10 pixels, and a held key 8 * 40 =
    // 320 pixels a second.
    cursorX_ += (dir * kCursorSpeed * seconds + static_cast<float>(nudges_) * kCursorStep) * perUnit;
  } else if (in.keyField.drawing && !fresh_[kSpace] && !fresh_[kReturn] && !fresh_[kPadA]) {
    // The drag is kept apart from cursorX_, so the cursor stays where the press began while the
    // pointer moves on. It grows only once the field reports a block in hand, and not in the frame
    // in which a press key went down.
    drag_ += kDragSpeed * seconds * perUnit;
  }
  nudges_ = 0;
  cursorX_ = std::clamp(cursorX_, 0.0f, width);
  // Let go where the pointer stood, as a finger lifts; back to the cursor after.
  const float pointerX = !pressing && wrote_ && wroteDown_ ? wroteAt_.x : std::min(cursorX_ + drag_, width);
  in.keyCursor.shown = true;
  cursorWritten_ = true;
  in.keyCursor.at = {cursorX_, in.keyField.pressY};
  WritePointer(in, pointerX, in.keyField.pressY, pressing);
}

// A mouse needs only its position and button. A finger needs phases: Began, then Moved or
// Stationary while held, then one Ended at the last pressed point, then an empty list. That list
// is written once, after which the touches are left alone.
void KeyControls::WritePointer(Input& in, float x, float y, bool down) {
  const Vec2 at{x, y};
  if (in.deviceType == DeviceType::Desktop) {
    in.SetMouse(at, down);
  } else if (down) {
    const bool began = !(wrote_ && wroteDown_);
    const bool moved = !began && (at.x != wroteAt_.x || at.y != wroteAt_.y);
    in.SetTouches({Touch{0, at, began ? TouchPhase::Began : moved ? TouchPhase::Moved : TouchPhase::Stationary}});
    touchEnded_ = false;
  } else if (wrote_ && wroteDown_) {
    in.SetTouches({Touch{0, wroteAt_, TouchPhase::Ended}});  // lifted where it was
    touchEnded_ = true;
  } else if (touchEnded_) {
    in.SetTouches({});
    touchEnded_ = false;
  }
  wrote_ = true;
  wroteDown_ = down;
  wroteAt_ = at;
}

// On a desktop one call releases the button and is done. With touches it takes two: the first
// writes the Ended touch and returns with wrote_ still set, the second empties the list and clears
// it. BeforeFrame therefore calls this in each frame without a field or a shown cursor.
void KeyControls::LetGoOfPointer(Input& in) {
  if (!wrote_) return;
  if (wroteDown_ || touchEnded_) {
    WritePointer(in, wroteAt_.x, wroteAt_.y, false);
    if (wroteDown_ || touchEnded_) return;
  }
  wrote_ = false;
}

}  // namespace engine
