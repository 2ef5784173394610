// The game in a browser page. The page passes its query string as flags; the
// data folder is mounted from IndexedDB before anything reads it; then the
// window front end is stepped from the browser's animation frames.
#include <emscripten.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Flags.h"
#include "app/Runner.h"
#include "app/WebHooks.h"
#include "app/WindowSetup.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/sdl/FrontEnd.h"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kFontPath = "/fonts/DejaVuSans.ttf";

struct WebGame {
  app::Options options;
  engine::Engine engine;
  std::unique_ptr<app::FrameDriver> driver;
  std::unique_ptr<engine::sdl::WindowRun> window;
  app::WebHooks hooks;
};

WebGame* game = nullptr;  // lives as long as the page

void Frame() {
  const double start = emscripten_get_now();
  const bool goesOn = game->window->Step();
  game->hooks.CountStep(emscripten_get_now() - start);
  if (goesOn) return;
  emscripten_cancel_main_loop();
  game->window->Finish();
  std::string error;
  if (!app::FinishRun(game->engine, *game->driver, game->options, error)) engine::Log::Error(error);
  engine::Log::Info("the run has ended");
}

}  // namespace

// Called by the page once the data folder holds what IndexedDB kept.
extern "C" EMSCRIPTEN_KEEPALIVE void tower_storage_ready() {
  std::string error;
  if (!app::SetUpProcess(game->options, error) || !app::PrepareEngine(game->engine, game->options, error)) {
    std::cerr << "tower: " << error << '\n';
    return;
  }
  game->driver = app::FrameDriver::Create(game->options, error);
  if (!game->driver) {
    std::cerr << error << '\n';
    return;
  }
  engine::sdl::WindowOptions window = app::WindowOptionsFor(game->options);
  if (window.fontPath.empty()) window.fontPath = kFontPath;
  game->window = std::make_unique<engine::sdl::WindowRun>(game->engine, window, [](engine::Engine& e) {
    if (!game->driver->BeforeFrame(e)) return false;
    game->hooks.BeforeFrame(e);
    return true;
  });
  if (!game->window->Start()) return;
  app::WebHooks::Install(game->hooks, game->engine);
  EM_ASM(if (Module.towerStarted) Module.towerStarted());
  // 0 frames a second: the browser's own animation-frame rate.
  emscripten_set_main_loop(&Frame, 0, 0);
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const app::ParseResult parsed = app::ParseFlags(args);
  if (!parsed.Ok()) {
    std::cerr << "tower: " << parsed.error << '\n';
    return 2;
  }
  game = new WebGame();
  game->options = parsed.options;
  game->options.dataDir = kDataDir;
  // The stored files are read in before the game starts; the page goes on
  // in tower_storage_ready. IDBFS keeps the desktop file's bytes as they are.
  EM_ASM(
      {
        var dir = UTF8ToString($0);
        FS.mkdir(dir);
        FS.mount(IDBFS, {}, dir);
        FS.syncfs(true, function(err) {
          if (err) console.warn('tower: stored data could not be read: ' + err);
          Module.ccall('tower_storage_ready', null, [], []);
        });
      },
      kDataDir);
  return 0;
}
