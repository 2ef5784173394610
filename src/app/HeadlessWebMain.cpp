// The headless game as WebAssembly for node (tower-headless.js): the same
// core as the page, with no window and no GL, reading and writing the real
// file system. It runs like `tower --headless`, so that a replay or a
// scripted round recorded on the desktop can be played here and the dumps
// compared byte for byte.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/Flags.h"
#include "app/Runner.h"
#include "app/SaveTools.h"
#include "scenes/Notices.h"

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
  if (!o.screenshotPath.empty()) {
    std::cerr << "tower: --screenshot needs the window, and this build has none\n";
    return 2;
  }
  o.headless = true;  // there is nothing else here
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
  if (!app::SetUpProcess(o, error)) {
    std::cerr << "tower: " << error << '\n';
    return 2;
  }
  if (o.action == app::Action::CheckSave) return app::CheckSave();
  if (o.action == app::Action::Export) return app::ExportSaveTo(o.transferPath);
  if (o.action == app::Action::Import) return app::ImportSaveFrom(o.transferPath);
  if (o.saveLoop) return app::RunSaveLoop(o);
  return app::RunHeadless(o);
}
