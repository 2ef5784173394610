#include "app/SaveTools.h"

#include <unistd.h>

#include <iostream>
#include <limits>
#include <string>

#include "engine/Engine.h"
#include "persistence/MenueMain.h"
#include "scenes/Scenes.h"

namespace app {
namespace {

// A crash test reads this to tell "killed before any save" from "a save went missing".
void SayFirstSaveDone() {
  static const char line[] = "save-loop: first save done\n";
  // Straight to the descriptor: a SIGKILL right after must not lose it in a buffer.
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line, sizeof line - 1);
}

// Each change moves the gold, and every other one switches the effect, so that
// the file alternately grows and shrinks.
void ChangeRecord(Assets::GameDatas& data, long long i) {
  data.gold = data.gold < std::numeric_limits<std::int32_t>::max() ? data.gold + 1 : 0;
  if (i % 2 != 0) return;
  if (!data.activetedEffects) data.activetedEffects.emplace();
  Assets::StringList& effects = *data.activetedEffects;
  if (!effects.Remove("Morning")) effects.Add("Morning");
}

}  // namespace

int RunSaveLoop(const Options& options) {
  {
    // The lobby's creation brings the record up (first run, load or recovery),
    // so the loop starts from exactly what a player's lobby would hold.
    engine::Engine engine;
    RegisterScenes(engine);
    engine.LoadScene("Menue");
    engine.Frame(static_cast<float>(options.frameMs / 1000.0));
  }
  if (!MenueMain::gameData) {
    std::cerr << "tower: the lobby brought up no game record\n";
    return 1;
  }
  const long long count = options.saveLoop.value_or(1);
  for (long long i = 0; count == 0 || i < count; ++i) {
    ChangeRecord(*MenueMain::gameData, i);
    if (!MenueMain::SaveData()) {
      std::cerr << "tower: save " << i + 1 << " failed: " << MenueMain::filestream.error << '\n';
      return 1;
    }
    if (i == 0) SayFirstSaveDone();
  }
  std::cout << "save-loop: " << count << " saves, gold " << MenueMain::gameData->gold << '\n';
  return 0;
}

int CheckSave() {
  const std::shared_ptr<Assets::GameDatas> data = MenueMain::LoadData();
  if (!data) {
    std::cerr << "tower: the save file does not load: " << MenueMain::filestream.error << '\n';
    return 3;
  }
  const auto& effects = data->activetedEffects;
  std::cout << "save file loads: " << MenueMain::filestream.bytes << " bytes, gold " << data->gold << ", highscore "
            << data->hightScore << ", effects " << (effects ? effects->Size() : 0) << '\n';
  return 0;
}

}  // namespace app
