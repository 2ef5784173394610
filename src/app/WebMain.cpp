// The game in a browser page. The page passes its query string as flags; the
// data folder is filled from the browser's storage before anything reads it;
// then the window front end is stepped from the browser's animation frames.
// Whatever keeps the game from starting is told on the page, not only in the
// console.
#include <emscripten.h>
#include <emscripten/html5.h>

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
#include "engine/platform/Notice.h"
#include "engine/platform/Storage.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/text/Language.h"
#include "scenes/Art.h"
#include "scenes/Scenes.h"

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

// The page shows the reason in place of its loading text.
void TellPage(const std::string& why) {
  std::cerr << "tower: " << why << '\n';
  EM_ASM(
      {
        if (Module.towerFailed) Module.towerFailed(UTF8ToString($0));
      },
      why.c_str());
}

// One frame; false once the run has ended.
bool Frame() {
  const double start = emscripten_get_now();
  const bool goesOn = game->window->Step();
  game->hooks.CountStep(emscripten_get_now() - start);
  if (goesOn) return true;
  game->window->Finish();
  std::string error;
  if (!app::FinishRun(game->engine, *game->driver, game->options, error)) engine::Log::Error(error);
  engine::Log::Info("the run has ended");
  return false;
}

// Straight from the browser's animation frames: the runtime's own main loop
// adds its bookkeeping to every frame and nothing the game needs.
EM_BOOL AnimationFrame(double /*time*/, void* /*user*/) { return Frame() ? EM_TRUE : EM_FALSE; }

// Once the data folder holds what the browser's storage kept.
void StorageReady(engine::StoredData stored) {
  std::string error;
  {
    engine::Engine scenes;
    RegisterScenes(scenes);
    if (!scenes.HasScene(game->options.scene)) {
      std::cerr << "tower: ignored --scene: no scene named \"" << game->options.scene.substr(0, 80)
                << "\" (Menue or Game)\n";
      game->options.scene = app::Options{}.scene;
    }
  }
  // The run is kept as a replay, which needs its seed: an unseeded page
  // gets a fresh one, as random as before.
  if (!game->options.seed) game->options.seed = app::FreshSeed();
  if (!app::SetUpProcess(game->options, error) || !app::PrepareEngine(game->engine, game->options, error)) {
    TellPage(error);
    return;
  }
  game->hooks.StartRecording(*game->options.seed, game->options.scene);
  if (stored == engine::StoredData::NotKept) engine::Notice::Set(engine::Tr(engine::kStorageNotKeptNotice));
  game->driver = app::FrameDriver::Create(game->options, error);
  if (!game->driver) {
    TellPage(error);
    return;
  }
  engine::sdl::WindowOptions window = app::WindowOptionsFor(game->options);
  if (window.fontPath.empty()) window.fontPath = kFontPath;
  // Every round is kept for the Challenge button, a friend's round plays through
  // the driver, and the page's whole run is kept for lastReplay() after it.
  window.atFrame = [](engine::Engine& e, float& dt) {
    if (!game->driver->AtFrame(e, dt)) return false;
    game->hooks.AtFrame(e, dt);
    return true;
  };
  // The art is painted while the browser still starts its GPU process (the
  // page asked for it early), rather than in the first frame after.
  DesignMaterials();
  game->window = std::make_unique<engine::sdl::WindowRun>(game->engine, window, [](engine::Engine& e) {
    if (!game->driver->BeforeFrame(e)) return false;
    game->hooks.BeforeFrame(e);
    return true;
  });
  if (!game->window->Start()) {
    TellPage("the game's drawing could not be set up (WebGL 2)");
    return;
  }
  app::WebHooks::Install(game->hooks, game->engine);
  EM_ASM(if (Module.towerStarted) Module.towerStarted());
  // The first frame is made at once rather than an animation frame later:
  // the browser shows it at its next one either way.
  if (Frame()) emscripten_request_animation_frame_loop(&AnimationFrame, nullptr);
}

// The query string is the player's to edit: a value the flags refuse is left
// out with a warning that names it, and the game starts as without it.
std::vector<std::string> UsableFlags(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    std::vector<std::string> pair(args.begin() + static_cast<std::ptrdiff_t>(i),
                                  args.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, args.size())));
    const app::ParseResult alone = app::ParseFlags(pair);
    if (!alone.Ok()) {
      std::cerr << "tower: ignored " << pair[0] << ": " << alone.error << '\n';
      continue;
    }
    kept.insert(kept.end(), pair.begin(), pair.end());
  }
  return kept;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  app::ParseResult parsed = app::ParseFlags(args);
  if (!parsed.Ok()) parsed = app::ParseFlags(UsableFlags(args));
  if (!parsed.Ok()) {
    std::cerr << "tower: ignored every flag: " << parsed.error << '\n';
    parsed = app::ParseFlags({});
  }
  game = new WebGame();
  game->options = parsed.options;
  game->options.dataDir = kDataDir;
  engine::MountPersistentStorage(kDataDir, &StorageReady);
  return 0;
}
