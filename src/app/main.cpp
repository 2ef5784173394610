// The game's entry point: read the flags, set up, and run in the window or headless.
#include <iostream>
#include <string>
#include <vector>

#include "app/Flags.h"
#include "app/Runner.h"
#include "app/SaveTools.h"
#include "engine/platform/Platform.h"
#include "scenes/Notices.h"

#if TOWER_HAS_FRONTEND
#include "app/WindowSetup.h"
#include "engine/Engine.h"
#include "engine/sdl/FrontEnd.h"
#include "scenes/Art.h"

namespace {

int RunWindowed(const app::Options& o) {
  const ArtAhead art;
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
  const engine::sdl::WindowOptions window = app::WindowOptionsFor(o);
  int code = engine::sdl::RunWindow(engine, window, [&](engine::Engine& e) { return driver->BeforeFrame(e); });
  if (driver->Failed()) {
    std::cerr << driver->Error() << '\n';
    code = 1;
  }
  if (!app::FinishRun(engine, *driver, o, error)) {
    std::cerr << "tower: " << error << '\n';
    code = 1;
  }
  return code;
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
  const app::Options& o = parsed.options;
  if (o.action == app::Action::Help) return app::PrintAndExit(app::HelpText());
  if (o.action == app::Action::Version) return app::PrintAndExit(app::VersionText());
  if (o.action == app::Action::Licences) return app::PrintAndExit(notices::Text());
  std::string error;
  bool windowed = false;
#if TOWER_HAS_FRONTEND
  windowed = o.action == app::Action::Run && !o.headless && !o.saveLoop;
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
#else
  if (!o.screenshotPath.empty()) {
    std::cerr << "tower: --screenshot needs the window, and this build has none\n";
    return 2;
  }
#endif
  return app::RunHeadless(o);
}
