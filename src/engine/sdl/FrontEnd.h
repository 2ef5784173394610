// The window: SDL2 + OpenGL drawing of the engine's scene, input, text, sound.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/Input.h"

namespace engine {
class Engine;
}

namespace engine::sdl {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool mute = false;
  bool forceHandheld = false;  // read touches (finger events) instead of the mouse
  std::string fontPath;        // empty: found through fontconfig
  std::string screenshotPath;  // write a PNG after `frames` frames, then quit
  long frames = -1;            // -1: run until the window closes
  // Scripted and recorded runs: every frame lasts exactly this long (0: the
  // real frame time, clamped to 0.1 s), and the real pointer is ignored so it
  // cannot disturb the script.
  double frameSeconds = 0;
  bool ignoreRealPointer = false;
  // Edges a notch or system bar covers, in pixels; copied into engine::Input::safeArea.
  engine::Insets safeArea{};
  // On a high-density screen, draw the world with fewer pixels, chosen from
  // the frame times (RenderScale); the canvas keeps the full density. On in
  // the browser, whose phones have two or three pixels per CSS pixel.
  // The process ends as soon as the run returns (the caller flushes its
  // files and leaves with _Exit): the GL objects, the context, the window,
  // the audio device and SDL are left for the exit to drop, not torn down.
  bool leaveToExit = false;
  // Called once SDL's video has started, before the window opens: work that
  // would only slow SDL's start (painting the art on every core) starts here.
  std::function<void()> onVideoStarted;
#ifdef __EMSCRIPTEN__
  bool adaptiveWorldScale = true;
#else
  bool adaptiveWorldScale = false;
#endif
  // Called right before each engine frame, after the BeforeFrame below, with
  // the frame's time step, which it may change (recording and playing back
  // replays). Return false to end the run.
  std::function<bool(engine::Engine&, float& dt)> atFrame;
};

// Called before every engine frame; may overwrite the input (scripts, the
// built-in player). Return false to end the run.
using BeforeFrame = std::function<bool(engine::Engine&)>;

// Opens the window and runs the game until it is closed. Returns the process exit code.
int RunWindow(engine::Engine& engine, const WindowOptions& options, const BeforeFrame& beforeFrame);

// The same run a frame at a time, for hosts that own the main loop (the
// browser calls Step from its animation frames).
class WindowRun {
 public:
  WindowRun(engine::Engine& engine, const WindowOptions& options, BeforeFrame beforeFrame);
  ~WindowRun();
  bool Start();  // false when the window cannot open
  bool Step();   // one frame; false once the run has ended
  int Finish();  // screenshot if asked, closes the window; the exit code
  class Session;

 private:
  WindowOptions options_;
  BeforeFrame beforeFrame_;
  std::unique_ptr<Session> session_;
};

}  // namespace engine::sdl
