// The game's entry point: read the flags, set up, and run in the window or
// headless. Built without the window (TOWER_HAS_FRONTEND unset) it is also the
// headless game for node, tower-headless.js, which must run exactly as
// `tower --headless` does, so that replays and dumps compare byte for byte.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/Flags.h"
#include "app/Runner.h"
#include "app/SaveTools.h"
#include "engine/platform/Platform.h"
#include "scenes/Notices.h"

#if TOWER_HAS_FRONTEND
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/WindowSetup.h"
#include "engine/Engine.h"
#include "engine/sdl/FrontEnd.h"
#include "scenes/Art.h"
#if TOWER_ICON_ART
#include "tools/IconArt.h"
#endif

namespace {

// The desktop matches a window to its launcher by the window's class (X11)
// or app id (Wayland): both are the desktop entry's id. SDL reads them from
// the environment when its video starts; a value the user set stays.
void NameTheWindowClass() {
#ifdef TOWER_APP_ID
  ::setenv("SDL_VIDEO_X11_WMCLASS", TOWER_APP_ID, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", TOWER_APP_ID, 0);
#endif
}

// The window shows the installed icon's art, drawn by the same code. True once
// it is set: the window's GL context is only this thread's from the second
// frame on, when the drawing set-up gives it back.
bool SetWindowIcon() {
#if TOWER_ICON_ART
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window) return false;
  constexpr int kSide = 64;
  std::vector<std::uint8_t> rgba = tools::DrawIcon(kSide);
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kSide, kSide, 32, kSide * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon) SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
#endif
  return true;
}

int RunWindowed(const app::Options& o) {
  // Painted on every core, so only once SDL's video is up (see below).
  std::optional<ArtAhead> art;
  std::string error;
  auto driver = app::FrameDriver::Create(o, error);
  if (!driver) {
    std::cerr << error << '\n';
    return 2;
  }
  engine::Engine engine;
  if (!app::PrepareEngine(engine, o, error)) {
    std::cerr << "tower: " << error << '\n';
    return 2;
  }
  NameTheWindowClass();
  bool iconSet = false;
  engine::sdl::WindowOptions window = app::WindowOptionsFor(o);
  window.onVideoStarted = [&art] { art.emplace(); };
  // After the last save nothing is torn down: the exit below drops it all. A
  // replay returns instead, so that its own data folder is removed.
  const bool exitFast = !o.replay;
  window.leaveToExit = exitFast;
  if (o.replay) {
    // Only the replay's input moves the game; the real pointer would disturb it.
    window.ignoreRealPointer = true;
  }
  // Every round is kept for the Challenge button, and a friend's round plays through here.
  window.atFrame = [&](engine::Engine& e, float& dt) { return driver->AtFrame(e, dt); };
  app::ChallengeOutlets& outlets = app::Outlets();
  outlets.copy = [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };
  outlets.readClipboard = []() -> std::optional<std::string> {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
  };
  int code = engine::sdl::RunWindow(engine, window, [&](engine::Engine& e) {
    if (!iconSet) iconSet = SetWindowIcon();
    return driver->BeforeFrame(e);
  });
  if (driver->Failed()) {
    std::cerr << driver->Error() << '\n';
    code = 1;
  }
  if (!app::FinishRun(engine, *driver, o, error)) {
    std::cerr << "tower: " << error << '\n';
    code = 1;
  }
  // The saves and the log are written as they happen; what is left in the
  // streams goes out, then the process leaves without unwinding the game.
  if (!exitFast) return code;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const app::ParseResult parsed = app::ParseFlags(args);
  if (!parsed.Ok()) {
    std::cerr << "tower: " << parsed.error << " (see --help)\n";
    return 2;
  }
  app::Options o = parsed.options;
  if (o.action == app::Action::Help) return app::PrintAndExit(app::HelpText());
  if (o.action == app::Action::Version) return app::PrintAndExit(app::VersionText());
  if (o.action == app::Action::Licences) return app::PrintAndExit(notices::Text());
  std::string error;
  app::PrepareRecording(o);
  std::optional<app::TempFolder> replayFolder;
  if (!o.replayPath.empty()) {
    std::optional<std::string> dir = app::PrepareReplay(o, error);
    if (!dir) {
      std::cerr << "tower: " << error << '\n';
      return 1;
    }
    replayFolder.emplace(*dir);
  }
  bool windowed = false;
#if TOWER_HAS_FRONTEND
  windowed = o.action == app::Action::Run && !o.headless && !o.saveLoop;
#else
  if (!o.screenshotPath.empty()) {
    std::cerr << "tower: --screenshot needs the window, and this build has none\n";
    return 2;
  }
  o.headless = true;  // a build without the window runs nothing else
#endif
  if (!app::SetUpProcess(o, error, windowed)) {
    std::cerr << "tower: " << error << '\n';
    return 2;
  }
  if (o.action == app::Action::CheckSave) return app::CheckSave();
  if (o.action == app::Action::Export) return app::ExportSaveTo(o.transferPath);
  if (o.action == app::Action::Import) return app::ImportSaveFrom(o.transferPath);
  if (o.saveLoop) return app::RunSaveLoop(o);
#if TOWER_HAS_FRONTEND
  if (!o.headless) return RunWindowed(o);
#endif
  return app::RunHeadless(o);
}
