#include "persistence/MenueMain.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Announce.h"
#include "engine/platform/Notice.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SafeFile.h"
#include "engine/text/Language.h"
#include "persistence/SaveFile.h"

std::string MenueMain::SavePath() { return engine::DataDirectory::Path() + "/data.dat"; }

namespace {

// The text of the failed-save notice while it is ours; another notice is never cleared by a save.
std::string& OwnNotice() {
  static std::string text;
  return text;
}

// The player sees the failure itself; the full story, with paths, is in the log.
std::string PlayerReason(const std::string& error) {
  const auto colon = error.rfind(": ");
  return colon == std::string::npos ? error : error.substr(colon + 2);
}

void NoteSaveFailure(const std::string& error) {
  // A notice for the whole session (folder in use, old file kept as it is) says more than this one.
  if (engine::DataWrites::Blocked() || MenueMain::savesBlocked) return;
  if (!engine::Notice::Current().empty() && engine::Notice::Current() != OwnNotice()) return;
  OwnNotice() = engine::Tr(MenueMain::kSaveFailedNotice) + PlayerReason(error);
  engine::Notice::Set(OwnNotice());
  engine::announce::Say(OwnNotice());
}

void NoteSaveSuccess() {
  if (!OwnNotice().empty() && engine::Notice::Current() == OwnNotice()) engine::Notice::Clear();
  OwnNotice().clear();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void BlockSaves(const std::string& why) {
  MenueMain::savesBlocked = true;
  engine::Log::Error(why + "; nothing will be saved over it in this session");
  if (!engine::DataWrites::Blocked()) engine::Notice::Set(engine::Tr(MenueMain::kKeptAsItIsNotice));
}

}  // namespace

bool MenueMain::SaveData() {
  filestream = SaveFileStream{SavePath(), SaveFileStream::Mode::Write, 0, {}};
  if (!gameData) {
    filestream.error = "there is no game data to save";
  } else if (savesBlocked) {
    filestream.error = "the saved progress that could not be read is kept as it is";
  } else {
    try {
      const std::vector<std::uint8_t> bytes = formatter.Serialize(*gameData);
      if (bytes.size() > kMaxSaveBytes) {
        // The reader would refuse it at the next start; the file on disk stays the last one that loads.
        filestream.error = "the record takes " + std::to_string(bytes.size()) + " bytes, more than the " +
                           std::to_string(kMaxSaveBytes) + " a save file may hold";
      } else if (auto err = engine::ReplaceFile(filestream.path, bytes)) {
        filestream.error = *err;
      } else {
        filestream.bytes = bytes.size();
      }
    } catch (const std::exception& e) {
      filestream.error = e.what();
    }
  }
  if (filestream.error.empty()) {
    unsavedChanges = false;
    NoteSaveSuccess();
    return true;
  }
  if (gameData) unsavedChanges = true;
  engine::Log::Error("could not save the game: " + filestream.error);
  NoteSaveFailure(filestream.error);
  return false;
}

std::shared_ptr<Assets::GameDatas> MenueMain::LoadData() {
  filestream = SaveFileStream{SavePath(), SaveFileStream::Mode::Read, 0, {}};
  const engine::FileRead file = engine::ReadRegularFile(filestream.path, kMaxSaveBytes);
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

std::shared_ptr<Assets::GameDatas> MenueMain::NewFirstRunRecord(ItemKinds kinds) {
  auto data = std::make_shared<Assets::GameDatas>();
  for (const savedrecord::ItemKind& kind : kinds) {
    Assets::OwnedFlags& flags = (*data.*kind.owned).emplace(static_cast<std::size_t>(std::max(kind.count, 0)), 0);
    if (!flags.empty()) flags[0] = 1;  // item 0 of every kind is free
    *data.*kind.selected = 0;
  }
  data->hightScore = 0;
  data->gold = 100;
  data->activetedEffects = Assets::StringList{};
  return data;
}

bool MenueMain::Reconcile(Assets::GameDatas& data, ItemKinds kinds) {
  bool changed = false;
  for (const savedrecord::ItemKind& kind : kinds) {
    std::optional<Assets::OwnedFlags>& flags = data.*kind.owned;
    const std::size_t n = static_cast<std::size_t>(std::max(kind.count, 0));
    if (!flags) {
      flags.emplace();
      changed = true;
    }
    if (flags->size() < n) {
      flags->resize(n, 0);
      changed = true;
    }
    std::int32_t& index = data.*kind.selected;
    if (index < 0 || index >= kind.count) {
      changed = changed || index != 0;
      index = 0;
    }
    // Item 0 is free, whatever the file said.
    if (!flags->empty() && (*flags)[0] != 1) {
      (*flags)[0] = 1;
      changed = true;
    }
  }
  if (!data.activetedEffects) {
    data.activetedEffects.emplace();
    changed = true;
  }
  return changed;
}

namespace {

void FirstRun(MenueMain::ItemKinds kinds) {
  MenueMain::gameData = MenueMain::NewFirstRunRecord(kinds);
  // The key only changes once the fresh record is safely on disk, so an
  // interrupted first run is simply run again.
  if (MenueMain::SaveData()) engine::Preferences::SetString("game", "1");
}

}  // namespace

bool MenueMain::EnsureRecord(ItemKinds kinds) {
  catalogue = std::vector<savedrecord::ItemKind>(kinds.begin(), kinds.end());
  // The file on disk is still the one that could not be moved; this session's record lives on in memory.
  if (savesBlocked && gameData) {
    Reconcile(*gameData, kinds);
    return false;
  }
  const bool hasKey = engine::Preferences::HasKey("game");
  const bool freshStart = hasKey && engine::Preferences::GetString("game", "0") == "0";
  // What the file lacks is only in memory: reading the file again would drop it.
  if (unsavedChanges && gameData && !freshStart) {
    Reconcile(*gameData, kinds);
    SaveData();  // the disk may have room again
    return false;
  }
  const std::string path = SavePath();
  if (freshStart) {
    // A fresh start the player asked for; the old record still goes to a new name, never under the new one.
    if (Exists(path)) {
      std::string error;
      if (auto kept = persistence::SetAside(path, ".replaced", error)) {
        engine::Log::Info("starting afresh; the earlier save file is kept as " + *kept);
      } else if (!savesBlocked) {
        BlockSaves("could not keep the earlier save file before starting afresh: " + error);
      }
    }
    if (savesBlocked) {
      gameData = NewFirstRunRecord(kinds);
      return true;
    }
    FirstRun(kinds);
    return true;
  }
  if (!hasKey && !Exists(path)) {
    FirstRun(kinds);
    return true;
  }
  if (!hasKey) {
    const std::string problem = engine::Preferences::Problem();
    engine::Log::Warning("the preferences do not say whether this game was played" +
                         (problem.empty() ? std::string() : " (" + problem + ")") + "; the save file there decides");
  }
  LoadOrRecover(kinds);
  if (!hasKey && !savesBlocked && filestream.error.empty()) engine::Preferences::SetString("game", "1");
  return false;
}

std::shared_ptr<Assets::GameDatas> MenueMain::LoadOrRecover(ItemKinds kinds) {
  catalogue = std::vector<savedrecord::ItemKind>(kinds.begin(), kinds.end());
  // The file on disk is still the bad one; this session's progress lives only in memory.
  if (savesBlocked && gameData) {
    Reconcile(*gameData, kinds);
    return gameData;
  }
  recoveredFromUnreadableSave = false;
  unreadableSaveReason.clear();
  if (auto loaded = LoadData()) {
    const bool changed = Reconcile(*loaded, kinds);
    gameData = loaded;
    if (changed) SaveData();
    return gameData;
  }

  recoveredFromUnreadableSave = true;
  unreadableSaveReason = filestream.error;
  const std::string path = filestream.path;
  if (Exists(path)) {
    std::string error;
    if (auto kept = persistence::SetAside(path, ".unreadable", error)) {
      engine::Log::Warning("kept the unreadable save file as " + *kept + "; starting with a fresh record");
    } else {
      unreadableSaveReason += "; the file could not be set aside (" + error + ")";
      BlockSaves("could not set the unreadable save file aside: " + error);
    }
  } else {
    engine::Log::Warning("the save file is missing; starting with a fresh record");
  }
  gameData = NewFirstRunRecord(kinds);
  if (!savesBlocked) SaveData();
  return gameData;
}

void MenueMain::StartGame() { GetEngine().LoadScene("Game"); }

void MenueMain::ResetClassState() {
  gameData.reset();
  filestream = SaveFileStream{};
  recoveredFromUnreadableSave = false;
  unreadableSaveReason.clear();
  savesBlocked = false;
  unsavedChanges = false;
  catalogue.reset();
  if (!OwnNotice().empty() && engine::Notice::Current() == OwnNotice()) engine::Notice::Clear();
  if (engine::Notice::Current() == kKeptAsItIsNotice) engine::Notice::Clear();
  OwnNotice().clear();
}
