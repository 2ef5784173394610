#include "persistence/MenueMain.h"

#include <algorithm>
#include <exception>
#include <sys/stat.h>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "persistence/SaveFile.h"

std::string MenueMain::SavePath() { return engine::DataDirectory::Path() + "/data.dat"; }

bool MenueMain::SaveData() {
  filestream = SaveFileStream{SavePath(), SaveFileStream::Mode::Write, 0, {}};
  if (!gameData) {
    filestream.error = "there is no game data to save";
  } else {
    try {
      const std::vector<std::uint8_t> bytes = formatter.Serialize(*gameData);
      if (auto err = persistence::WriteFileAtomically(filestream.path, bytes)) {
        filestream.error = *err;
      } else {
        filestream.bytes = bytes.size();
      }
    } catch (const std::exception& e) {
      filestream.error = e.what();
    }
  }
  if (filestream.error.empty()) return true;
  engine::Log::Error("could not save the game: " + filestream.error);
  return false;
}

std::shared_ptr<Assets::GameDatas> MenueMain::LoadData() {
  filestream = SaveFileStream{SavePath(), SaveFileStream::Mode::Read, 0, {}};
  persistence::ReadOutcome file = persistence::ReadFilePrefix(filestream.path, kMaxSaveBytes);
  filestream.bytes = file.bytes.size();
  if (file.error.empty()) {
    NrbfFormatter::Result result = formatter.Deserialize(file.bytes);
    if (result.record) return std::make_shared<Assets::GameDatas>(std::move(*result.record));
    filestream.error = filestream.path + " is unreadable: " + result.error;
    if (file.fileSize > file.bytes.size()) {
      filestream.error += " (only the first " + std::to_string(file.bytes.size()) + " of its " +
                          std::to_string(file.fileSize) + " bytes were read)";
    }
  } else {
    filestream.error = file.error;
  }
  engine::Log::Error("could not load the game: " + filestream.error);
  return nullptr;
}

std::shared_ptr<Assets::GameDatas> MenueMain::NewFirstRunRecord(int designCount, int backgroundCount) {
  auto owned = [](int count) {
    Assets::OwnedFlags flags(static_cast<std::size_t>(std::max(count, 0)), 0);
    if (!flags.empty()) flags[0] = 1;  // design 0 and background 0 are free
    return flags;
  };
  auto data = std::make_shared<Assets::GameDatas>();
  data->buyedDesigns = owned(designCount);
  data->buyedBackgrounds = owned(backgroundCount);
  data->hightScore = 0;
  data->gold = 100;
  data->selectedMaterilaIndex = 0;
  data->selectedBackgroundIndex = 0;
  data->activetedEffects = Assets::StringList{};
  return data;
}

bool MenueMain::Reconcile(Assets::GameDatas& data, int designCount, int backgroundCount) {
  bool changed = false;
  auto fitFlags = [&](std::optional<Assets::OwnedFlags>& flags, int count) {
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    if (!flags) {
      flags.emplace();
      changed = true;
    }
    if (flags->size() < n) {
      flags->resize(n, 0);
      changed = true;
    }
  };
  auto fitIndex = [&](std::int32_t& index, int count) {
    if (index < 0 || index >= count) {
      changed = changed || index != 0;
      index = 0;
    }
  };
  fitFlags(data.buyedDesigns, designCount);
  fitFlags(data.buyedBackgrounds, backgroundCount);
  fitIndex(data.selectedMaterilaIndex, designCount);
  fitIndex(data.selectedBackgroundIndex, backgroundCount);
  if (!data.activetedEffects) {
    data.activetedEffects.emplace();
    changed = true;
  }
  return changed;
}

bool MenueMain::EnsureRecord(int designCount, int backgroundCount) {
  if (engine::Preferences::GetString("game", "0") == "0") {
    gameData = NewFirstRunRecord(designCount, backgroundCount);
    // The key only changes once the fresh record is safely on disk, so an
    // interrupted first run is simply run again.
    if (SaveData()) engine::Preferences::SetString("game", "1");
    return true;
  }
  LoadOrRecover(designCount, backgroundCount);
  return false;
}

std::shared_ptr<Assets::GameDatas> MenueMain::LoadOrRecover(int designCount, int backgroundCount) {
  recoveredFromUnreadableSave = false;
  unreadableSaveReason.clear();
  if (auto loaded = LoadData()) {
    const bool changed = Reconcile(*loaded, designCount, backgroundCount);
    gameData = loaded;
    if (changed) SaveData();
    return gameData;
  }

  recoveredFromUnreadableSave = true;
  unreadableSaveReason = filestream.error;
  const std::string path = filestream.path;
  struct stat st {};
  bool keepOldFile = false;
  if (::lstat(path.c_str(), &st) == 0) {
    std::string error;
    if (auto kept = persistence::SetAside(path, ".unreadable", error)) {
      engine::Log::Warning("kept the unreadable save file as " + *kept + "; starting with a fresh record");
    } else {
      // Saving now would overwrite the only copy of the player's progress.
      keepOldFile = true;
      unreadableSaveReason += "; the file could not be set aside (" + error + ")";
      engine::Log::Error("could not set the unreadable save file aside: " + error +
                         "; the fresh record will not be saved over it");
    }
  } else {
    engine::Log::Warning("the save file is missing; starting with a fresh record");
  }
  gameData = NewFirstRunRecord(designCount, backgroundCount);
  if (!keepOldFile) SaveData();
  return gameData;
}

void MenueMain::StartGame() { GetEngine().LoadScene("Game"); }

void MenueMain::ResetClassState() {
  gameData.reset();
  filestream = SaveFileStream{};
  recoveredFromUnreadableSave = false;
  unreadableSaveReason.clear();
}
