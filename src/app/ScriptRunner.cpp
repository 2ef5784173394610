/*
 * Turns a text script into a checked list of commands, then plays that list into the engine's
 * input frame by frame. Load reads a bounded text and hands it to Parse, which either accepts
 * every line or returns nothing but error messages. At run time BeforeFrame calls Step, which ages
 * the finger, finishes a pending click, counts waits or runs one command through Apply. Key and
 * gamepad commands change keys_ first and reach the input when BeforeFrame applies keys_ after
 * Step. The first command that cannot run sets error_, and from then on no further command is
 * played.
 */
#include "app/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>

#include "app/Dump.h"
#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace app {
namespace {

// Sixty-four bits are needed because ToMicros multiplies this limit by 1000, giving 1e12.
constexpr std::int64_t kMaxWait = 1'000'000'000;  // frames, or milliseconds

// Newline is left out because Parse splits on it first; '\r' counts as space, so scripts with CRLF
// line ends read the same.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A '#' at the start of a word begins a comment, so names may still hold one.
std::string_view StripComment(std::string_view s) {
  // With "click Door#2 # open it" the first '#' follows a letter and stays, the second follows a
  // space and cuts, leaving "click Door#2 ".
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '#' && (i == 0 || IsSpace(s[i - 1]))) return s.substr(0, i);
  }
  return s;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !IsSpace(s[i])) ++i;
    // Trailing spaces end the inner loops with nothing between start and i; the test keeps an
    // empty word out of the count.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool ToFloat(std::string_view s, float& out) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole token must be used up, so "12px" fails, and the finite check turns away "inf" and
  // "nan", which from_chars accepts. On failure out keeps its old value.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ToCount(std::string_view s, std::int64_t& out) {
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number too large for 64 bits arrives as an error code, not as a wrapped value, so the range
  // test sees real numbers only. Both 0 and kMaxWait are accepted.
  if (ec != std::errc() || p != s.data() + s.size() || v < 0 || v > kMaxWait) return false;
  out = v;
  return true;
}

// A token quoted in an error: at most 80 bytes of it, cut at a character boundary.
std::string Quoted(std::string_view token) {
  constexpr std::size_t kMax = 80;
  if (token.size() <= kMax) return "\"" + std::string(token) + "\"";
  // The token is longer than 80 bytes here, so token[80] exists. Bytes of the form 10xxxxxx
  // continue a UTF-8 character: if one starts at byte 79 and runs into byte 80, the cut moves back
  // to 79 and drops it whole.
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + std::string(token.substr(0, cut)) + "...\" (" + std::to_string(token.size()) + " bytes)";
}

// Milliseconds, possibly with a fraction, to whole microseconds; the limit is
// checked on that integer, since a float cannot tell 1e9 from 1e9 + 1.
bool ToMicros(std::string_view s, std::int64_t& out) {
  double ms = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), ms);
  // The loose bound of twice the limit only keeps the multiplication and llround within range; the
  // exact limit is tested on the integer below.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(ms) || ms < 0 || ms > 2.0 * kMaxWait)
    return false;
  // For example, "16.6667" becomes 16666.7 and rounds to 16667 microseconds.
  const std::int64_t us = std::llround(ms * 1000.0);
  if (us > kMaxWait * 1000) return false;
  out = us;
  return true;
}

std::string At(int line, const std::string& message) { return "script:" + std::to_string(line) + ": " + message; }

// Enough to say what is wrong with a script that is wrong throughout.
constexpr int kMaxReportedLines = 20;

std::string TooLong(std::uint64_t bytes) {
  return "script: the script holds " + std::to_string(bytes) + " bytes, more than the " +
         std::to_string(ScriptRunner::kMaxScriptBytes) + " a script may have";
}

// Reads at most one byte past the limit, so a huge input is never held whole.
bool ReadLimited(std::istream& in, std::string& text) {
  text.clear();
  char buf[65536];
  // A text of exactly the limit passes this test once more, and the next read decides whether it
  // ends there or is too long.
  while (in && text.size() <= ScriptRunner::kMaxScriptBytes) {
    in.read(buf, sizeof buf);
    // The last read usually hits the end and sets the fail state, yet its gcount bytes are valid,
    // so they are appended before the stream is tested again.
    text.append(buf, static_cast<std::size_t>(in.gcount()));
  }
  return text.size() <= ScriptRunner::kMaxScriptBytes;
}

}  // namespace

// Each line is cut into a command word and the rest, the word is looked up in kSyntax, and the
// arguments are checked as its row asks. A bad line is noted and skipped so that later lines are
// checked too. A text with no commands is valid and gives a runner that ends at once.
std::optional<ScriptRunner> ScriptRunner::Parse(std::string_view text, std::string& error) {
  struct Syntax {
    const char* name;
    Kind kind;
    int numbers;  // how many numeric arguments; -1: one free-text argument
  };
  // A new command needs a row here, a Kind, and a case in Apply. A row with -1 takes the rest of
  // the line as one argument; the other rows fix the number of words.
  static const Syntax kSyntax[] = {
      {"press", Kind::Press, 2},
      {"move", Kind::Move, 2},
      {"release", Kind::Release, 0},
      {"pressw", Kind::PressWorld, 1},
      {"movew", Kind::MoveWorld, 1},
      {"touch", Kind::Touch, 2},
      {"touchmove", Kind::TouchMove, 2},
      {"touchend", Kind::TouchEnd, 0},
      {"touchw", Kind::TouchWorld, 1},
      {"toucht", Kind::TouchWorld, 1},
      {"touchmovew", Kind::TouchMoveWorld, 1},
      {"device", Kind::Device, -1},
      {"click", Kind::Click, -1},
      {"wait", Kind::Wait, 1},
      {"waitms", Kind::WaitMs, 1},
      {"load", Kind::Load, -1},
      {"dump", Kind::Dump, -1},
      {"keydown", Kind::KeyDown, -1},
      {"keyup", Kind::KeyUp, -1},
      {"paddown", Kind::PadDown, -1},
      {"padup", Kind::PadUp, -1},
      {"padaxis", Kind::PadAxis, 2},
  };

  ScriptRunner runner;
  error.clear();
  if (text.size() > kMaxScriptBytes) {
    error = TooLong(text.size());
    return std::nullopt;
  }
  int badLines = 0;
  auto bad = [&](int line, const std::string& message) {
    // Lines past the limit are still counted, because the closing "and N more" is worked out from
    // badLines.
    if (++badLines > kMaxReportedLines) return;
    if (!error.empty()) error += '\n';
    error += At(line, message);
  };

  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Going one past the end is what stops the loop after a last line without a newline. "wait
    // 1\n" sets pos to 7, its size, so one more empty line is seen and skipped.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;

    const std::string_view line = Trim(StripComment(raw));
    if (line.empty()) continue;
    std::size_t cut = 0;
    while (cut < line.size() && !IsSpace(line[cut])) ++cut;
    const std::string_view word = line.substr(0, cut);
    const std::string_view rest = Trim(line.substr(cut));

    const Syntax* syntax = nullptr;
    for (const Syntax& s : kSyntax) {
      if (word == s.name) syntax = &s;
    }
    if (!syntax) {
      bad(lineNo, "unknown command " + Quoted(word));
      continue;
    }
    Command c;
    c.line = lineNo;
    c.kind = syntax->kind;
    const std::string name(word);

    // Free text keeps its inner spaces, so "click Play Again" looks for an object named "Play
    // Again" and needs no quotes.
    if (syntax->numbers < 0) {
      if (rest.empty()) {
        bad(lineNo, name + " needs an argument");
        continue;
      }
      c.text = std::string(rest);
      if (c.kind == Kind::Device) {
        if (rest == "desktop")
          c.device = engine::DeviceType::Desktop;
        else if (rest == "handheld")
          c.device = engine::DeviceType::Handheld;
        else if (rest == "other")
          c.device = engine::DeviceType::Other;
        else {
          bad(lineNo, "device must be desktop, handheld or other, not " + Quoted(c.text));
          continue;
        }
      } else if (c.kind == Kind::KeyDown || c.kind == Kind::KeyUp) {
        const auto key = engine::KeyControls::KeyNamed(rest);
        if (!key) {
          bad(lineNo, "no key named " + Quoted(rest) + " (keys: " + engine::KeyControls::KeyNames() + ")");
          continue;
        }
        c.key = *key;
        // Set while parsing, so BeforeFrame runs keys_ from the first frame on, even before the
        // first key command is reached.
        runner.usesKeys_ = true;
      } else if (c.kind == Kind::PadDown || c.kind == Kind::PadUp) {
        const auto button = engine::KeyControls::ButtonNamed(rest);
        if (!button) {
          bad(lineNo, "no pad button named " + Quoted(rest) + " (buttons: " + engine::KeyControls::ButtonNames() + ")");
          continue;
        }
        c.button = *button;
        runner.usesKeys_ = true;
      }
      runner.commands_.push_back(std::move(c));
      continue;
    }

    const auto args = Words(rest);
    // The exact count is what makes the reads of args[0] and args[1] below valid.
    if (static_cast<int>(args.size()) != syntax->numbers) {
      bad(lineNo, name + " takes " + std::to_string(syntax->numbers) + " argument" + (syntax->numbers == 1 ? "" : "s") +
                      ", got " + std::to_string(args.size()));
      continue;
    }
    bool ok = true;
    if (c.kind == Kind::Wait) {
      ok = ToCount(args[0], c.count);
      if (!ok) bad(lineNo, "wait needs a whole number of frames from 0, not " + Quoted(args[0]));
    } else if (c.kind == Kind::WaitMs) {
      ok = ToMicros(args[0], c.count);
      if (!ok) bad(lineNo, "waitms needs milliseconds from 0 to 1000000000, not " + Quoted(args[0]));
    } else if (c.kind == Kind::PadAxis) {
      const auto axis = engine::KeyControls::AxisNamed(args[0]);
      if (!axis) {
        ok = false;
        // An axis command keeps its value in c.x, which Apply passes on to keys_.
        bad(lineNo, "padaxis: no axis named " + Quoted(args[0]) + " (axes: leftx, lefty)");
      } else if (!ToFloat(args[1], c.x) || c.x < -1 || c.x > 1) {
        ok = false;
        bad(lineNo, "padaxis needs a value from -1 to 1, not " + Quoted(args[1]));
      } else {
        c.axis = *axis;
        runner.usesKeys_ = true;
      }
    } else {
      // No row of the table asks for more than two numbers. World commands fill x alone, and
      // release and touchend skip the loop.
      float* slots[2] = {&c.x, &c.y};
      for (std::size_t i = 0; i < args.size() && ok; ++i) {
        ok = ToFloat(args[i], *slots[i]);
        if (!ok) bad(lineNo, name + ": " + Quoted(args[i]) + " is not a number");
      }
    }
    if (ok) runner.commands_.push_back(std::move(c));
  }
  // With 23 bad lines, error holds 20 messages and then "and 3 more".
  if (badLines > kMaxReportedLines) error += "\nscript: and " + std::to_string(badLines - kMaxReportedLines) + " more";
  // One bad line refuses the whole script, so a run cannot stop halfway over a mistake that could
  // be seen beforehand.
  if (!error.empty()) return std::nullopt;
  return runner;
}

// The size is checked while reading, so the message can name the path; Parse repeats the check for
// callers that pass it text directly.
std::optional<ScriptRunner> ScriptRunner::Load(const std::string& path, std::string& error) {
  std::string text;
  bool fits = false;
  if (path == "-") {
    fits = ReadLimited(std::cin, text);
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "script: cannot read " + path;
      return std::nullopt;
    }
    fits = ReadLimited(in, text);
  }
  if (!fits) {
    error = "script: " + path + " holds more than the " + std::to_string(kMaxScriptBytes) + " bytes a script may have";
    return std::nullopt;
  }
  return Parse(text, error);
}

// Returns false so that a caller can write "return Fail(...)". The "script:LINE: " prefix keeps
// error_ from being empty, which is what Failed tests.
bool ScriptRunner::Fail(const Command& c, const std::string& message) {
  error_ = At(c.line, message);
  return false;
}

void ScriptRunner::SetTouch(engine::Engine& engine, engine::Vec2 pos, engine::TouchPhase phase) {
  // The script has a single finger, always with id 0, and it replaces the whole touch list. The
  // copy in touch_ is what AgeTouch works from in the next frame.
  touch_ = engine::Touch{0, pos, phase};
  engine.GetInput().SetTouches({*touch_});
}

// A finger that began or moved is held still in the next frame; one that
// ended is gone from the list a frame later.
void ScriptRunner::AgeTouch(engine::Engine& engine) {
  // Step calls this before running a command, so a touchmove in the same frame overwrites
  // Stationary with Moved.
  if (!touch_) return;
  using engine::TouchPhase;
  if (touch_->phase == TouchPhase::Ended || touch_->phase == TouchPhase::Cancelled) {
    touch_.reset();
    engine.GetInput().SetTouches({});
    return;
  }
  touch_->phase = TouchPhase::Stationary;
  engine.GetInput().SetTouches({*touch_});
}

// Looks up the camera when the command runs, as the scene may have changed since parsing. The
// point is taken at the camera's own height and z 0, and only the screen x is used.
bool ScriptRunner::WorldToScreenX(const Command& c, engine::Engine& engine, float& x) {
  engine::Camera* cam = engine::Camera::Main(engine.CurrentScene());
  if (!cam) return Fail(c, "no camera in scene \"" + engine.CurrentScene().Name() + "\"");
  const engine::Vec3 camPos = cam->GetTransform().Position();
  x = cam->WorldToScreenPoint({c.x, camPos.y, 0}).x;
  if (!std::isfinite(x)) return Fail(c, "world x " + std::to_string(c.x) + " has no screen point");
  return true;
}

// Runs one command at once and returns false only through Fail.
bool ScriptRunner::Apply(const Command& c, engine::Engine& engine) {
  engine::Input& input = engine.GetInput();
  const float midY = static_cast<float>(input.screenHeight) / 2.0f;
  float x = 0;
  // The script's own mouse or finger takes the pointer back from its keys.
  switch (c.kind) {
    case Kind::Press:
    case Kind::PressWorld:
    case Kind::Touch:
    case Kind::TouchWorld:
    case Kind::Click:
      // The argument is true for commands that begin a press and false for those that move or end
      // one.
      keys_.PointerUsed(true);
      break;
    case Kind::Move:
    case Kind::MoveWorld:
    case Kind::TouchMove:
    case Kind::TouchMoveWorld:
    case Kind::Release:
    case Kind::TouchEnd:
      keys_.PointerUsed(false);
      break;
    default:
      break;
  }
  switch (c.kind) {
    case Kind::Press:
      input.SetMouse({c.x, c.y}, true);
      return true;
    case Kind::Move:
      input.SetMouse({c.x, c.y}, input.MouseButton(0));
      // Keeps the button as it is, so a move after a press is a drag and a move without one is a
      // hover.
      return true;
    case Kind::Release:
      input.SetMouse(input.MousePosition(), false);
      return true;
    case Kind::PressWorld:
      if (!WorldToScreenX(c, engine, x)) return false;
      input.SetMouse({x, midY}, true);
      return true;
    case Kind::MoveWorld:
      if (!WorldToScreenX(c, engine, x)) return false;
      input.SetMouse({x, midY}, input.MouseButton(0));
      return true;
    case Kind::Touch:
      SetTouch(engine, {c.x, c.y}, engine::TouchPhase::Began);
      return true;
    case Kind::TouchMove:
      SetTouch(engine, {c.x, c.y}, engine::TouchPhase::Moved);
      return true;
    case Kind::TouchEnd:
      // The finger is lifted where it last was, since touchend carries no position.
      SetTouch(engine, touch_ ? touch_->position : engine::Vec2{}, engine::TouchPhase::Ended);
      return true;
    case Kind::TouchWorld:
    case Kind::TouchMoveWorld:
      if (!WorldToScreenX(c, engine, x)) return false;
      SetTouch(engine, {x, midY}, c.kind == Kind::TouchWorld ? engine::TouchPhase::Began : engine::TouchPhase::Moved);
      return true;
    case Kind::Device:
      input.deviceType = c.device;
      return true;
    case Kind::Click: {
      // The scene's own controls first, then the screen furniture over it (the pause menu).
      engine::SceneObject* obj = engine.CurrentScene().Find(c.text);
      engine::UiSystem* ui = &engine.Ui();
      // A destroyed object can still be found by name, so it counts as missing and the overlay
      // gets its turn. The ui pointer must change together with obj, because the centre is worked
      // out by the system that owns the control.
      if (!obj || obj->IsDestroyed()) {
        obj = engine.Overlay().Find(c.text);
        ui = &engine.OverlayUi();
      }
      if (!obj || obj->IsDestroyed()) return Fail(c, "no object named " + Quoted(c.text));
      engine::Vec2 centre;
      if (!ui->ScreenCentre(*obj, centre, input.screenWidth, input.screenHeight))
        return Fail(c, Quoted(c.text) + " is not a control on a canvas");
      // Everything but Desktop is clicked by finger. The choice is stored so that the release uses
      // the same means as the press, even if the device type changes in between.
      releaseByTouch_ = input.deviceType != engine::DeviceType::Desktop;
      if (releaseByTouch_)
        SetTouch(engine, centre, engine::TouchPhase::Began);
      else
        input.SetMouse(centre, true);
      // Makes the next Step spend its frame on the release, so a click takes two frames. The
      // release goes to the stored point, even if the control has moved by then.
      releasePending_ = true;
      releaseAt_ = centre;
      return true;
    }
    case Kind::Load:
      // Scene and object names can be checked only here, as Parse has no engine to ask.
      if (!engine.HasScene(c.text)) return Fail(c, "no scene named " + Quoted(c.text));
      engine.LoadScene(c.text);
      return true;
    case Kind::Dump: {
      std::string err;
      if (!WriteDump(engine, c.text, err)) return Fail(c, err);
      return true;
    }
    case Kind::KeyDown:
    case Kind::KeyUp:
      // Changes only the state held in keys_; BeforeFrame carries it to the input later in the
      // same call.
      keys_.OnKey(c.key, c.kind == Kind::KeyDown);
      return true;
    case Kind::PadDown:
    case Kind::PadUp:
      keys_.OnButton(c.button, c.kind == Kind::PadDown);
      return true;
    case Kind::PadAxis:
      keys_.OnAxis(c.axis, c.x);
      return true;
    case Kind::Wait:
    case Kind::WaitMs:
      return true;  // handled by BeforeFrame
  }
  return true;
}

bool ScriptRunner::BeforeFrame(engine::Engine& engine) {
  const bool more = Step(engine);
  // Scripts without key or gamepad commands skip this, so their input stays just as Step wrote it.
  // It also runs after the script has ended or failed.
  if (usesKeys_) {
    // After the step, so keys take effect in the frame that follows the command.
    engine::KeyControls::Clock clock;
    clock.nowUs = engine.GetTime().nowUs;
    clock.frame = engine.GetTime().frameCount;
    clock.paused = engine.Paused();
    clock.togglePause = [&engine] { return engine.RequestPause(!engine.Paused()); };
    keys_.BeforeFrame(engine.GetInput(), clock);
  }
  return more;
}

// Spends one frame: true when the frame went to a release, a wait or a command that worked. After
// the last command it still returned true, so the false for the end comes one call later.
bool ScriptRunner::Step(engine::Engine& engine) {
  // Comes before the failure test, so a finger lifted in the last frame is cleared even when the
  // script has stopped.
  AgeTouch(engine);
  if (Failed()) return false;
  if (releasePending_) {
    releasePending_ = false;
    if (releaseByTouch_)
      SetTouch(engine, releaseAt_, engine::TouchPhase::Ended);
    else
      engine.GetInput().SetMouse(releaseAt_, false);
    return true;
  }
  while (pc_ < commands_.size()) {
    const Command& c = commands_[pc_];
    if (c.kind == Kind::Wait || c.kind == Kind::WaitMs) {
      const std::int64_t now = engine.GetTime().nowUs;
      // The start is noted once, on the first frame of the wait; later frames measure against it.
      if (!waiting_) {
        waiting_ = true;
        waitLeft_ = c.count;
        waitStartUs_ = now;
      }
      // "wait 2" holds two frames and the next command runs in the third. "waitms 50" with 20 ms
      // frames sees 0, 20 and 40 ms pass, holds those three frames, and moves on at 60.
      const bool more = c.kind == Kind::Wait ? waitLeft_ > 0 : now - waitStartUs_ < c.count;
      if (more) {
        if (c.kind == Kind::Wait) --waitLeft_;
        return true;
      }
      waiting_ = false;
      ++pc_;
      // A finished wait costs no frame of its own: the next command runs in this same call, and
      // "wait 0" has no effect.
      continue;
    }
    // Moves on before the command runs, so no command is applied twice, not even one that fails.
    ++pc_;
    return Apply(c, engine);
  }
  return false;
}

}  // namespace app
