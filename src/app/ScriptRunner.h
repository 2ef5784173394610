// Scripted input: one command per line, played one frame at a time.
//
//   press X Y | move X Y | release      the mouse, at screen pixels (y up)
//   pressw WX | movew WX                the mouse at a world x, mid-height
//   touch X Y | touchmove X Y | touchend
//   touchw WX | touchmovew WX           one finger (toucht is the same as touchw)
//   device desktop|handheld|other
//   click NAME                          press on the control's centre, release next frame
//                                       (a control of the scene, else of its overlay)
//   keydown KEY | keyup KEY             a key by its name ("Space", "Left Shift")
//   paddown BUTTON | padup BUTTON       a gamepad button ("a", "dpleft")
//   padaxis leftx|lefty VALUE           the left stick, -1 to 1 (y grows downward)
//   wait N | waitms MS                  frames, virtual milliseconds
//   load SCENE | dump FILE
//
// Every other command takes effect in the frame that follows it, and the script
// then moves on by one frame; "#" starts a comment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/platform/KeyControls.h"

namespace engine {
class Engine;
}

namespace app {

class ScriptRunner {
 public:
  // Longer scripts are refused before anything of them is read.
  static constexpr std::size_t kMaxScriptBytes = 1u << 20;

  // Checks the whole script first. On failure returns nothing and sets error
  // to one "script:LINE: message" line per bad line, the first 20 of them,
  // then "script: and N more".
  static std::optional<ScriptRunner> Parse(std::string_view text, std::string& error);
  // "-" reads standard input.
  static std::optional<ScriptRunner> Load(const std::string& path, std::string& error);

  // Writes this frame's input. False once the script has ended (or failed);
  // even then it keeps finishing a touch that ended in the last frame.
  bool BeforeFrame(engine::Engine& engine);

  bool Finished() const { return pc_ >= commands_.size() && !releasePending_; }
  bool Failed() const { return !error_.empty(); }
  // "script:LINE: message" of a command that could not run.
  const std::string& Error() const { return error_; }

 private:
  enum class Kind {
    Press,
    Move,
    Release,
    PressWorld,
    MoveWorld,
    Touch,
    TouchMove,
    TouchEnd,
    TouchWorld,
    TouchMoveWorld,
    Device,
    Click,
    Wait,
    WaitMs,
    Load,
    Dump,
    KeyDown,
    KeyUp,
    PadDown,
    PadUp,
    PadAxis,
  };
  struct Command {
    int line = 0;
    Kind kind = Kind::Wait;
    float x = 0, y = 0;
    std::int64_t count = 0;  // frames, or microseconds for waitms
    engine::DeviceType device = engine::DeviceType::Desktop;
    std::string text;  // object name, scene or file
    engine::Key key = engine::Key::Space;
    engine::PadButton button = engine::PadButton::A;
    engine::PadAxis axis = engine::PadAxis::LeftX;
  };

  ScriptRunner() = default;
  bool Step(engine::Engine& engine);
  bool Apply(const Command& c, engine::Engine& engine);
  bool WorldToScreenX(const Command& c, engine::Engine& engine, float& x);
  void SetTouch(engine::Engine& engine, engine::Vec2 pos, engine::TouchPhase phase);
  void AgeTouch(engine::Engine& engine);
  bool Fail(const Command& c, const std::string& message);

  std::vector<Command> commands_;
  std::size_t pc_ = 0;
  bool waiting_ = false;
  std::int64_t waitLeft_ = 0;  // frames left of a wait
  std::int64_t waitStartUs_ = 0;
  bool releasePending_ = false;  // second frame of a click
  bool releaseByTouch_ = false;
  engine::Vec2 releaseAt_{};
  std::optional<engine::Touch> touch_;  // the scripted finger, if any
  // The script's keyboard and gamepad, read as the real ones are.
  engine::KeyControls keys_;
  bool usesKeys_ = false;
  std::string error_;
};

}  // namespace app
