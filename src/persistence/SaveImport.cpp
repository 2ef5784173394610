/*
 * Brings a save file in from bytes and hands the current one out. ImportSave parses the bytes
 * before it touches the disk, then sets the old file aside, writes the new one and loads it back
 * through MenueMain. Only after that load does it replace the shared record and clear the flags
 * that go with it.
 */
#include "persistence/SaveImport.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <variant>

#include "engine/core/Log.h"
#include "engine/platform/Notice.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SafeFile.h"
#include "persistence/MenueMain.h"
#include "persistence/RecordMembers.h"
#include "persistence/SaveFile.h"

namespace persistence {

bool ImportSave(const std::string& bytes, std::string& error) {
  error.clear();
  if (bytes.size() > MenueMain::kMaxSaveBytes) {
    error = "the file is far too large to be a save file";
    return false;
  }
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const NrbfFormatter::Result parsed = MenueMain::formatter.Deserialize(data);
  if (!parsed.record) {
    error = "the file is not a save file of this game: " + parsed.error;
    return false;
  }
  // Asked before the current file is renamed, so a blocked data folder leaves it in place.
  if (engine::DataWrites::Blocked()) {
    error = engine::DataWrites::Reason();
    return false;
  }

  const std::string path = MenueMain::SavePath();
  std::optional<std::string> kept;
  struct stat st {};
  // lstat looks at the name itself, so even a link whose target is gone counts as a file to keep.
  if (::lstat(path.c_str(), &st) == 0) {
    kept = SetAside(path, ".before-import", error);
    if (!kept) {
      error = "the current save file could not be kept aside: " + error;
      return false;
    }
  }
  if (auto err = engine::ReplaceFile(path, data)) {
    // Put the kept record back, so a failed import changes nothing.
    if (kept && std::rename(kept->c_str(), path.c_str()) != 0)
      engine::Log::Error("the save file before the import stays as " + *kept);
    error = "the save file could not be written: " + *err;
    return false;
  }
  if (kept) engine::Log::Info("imported a save file; the one before it is kept as " + *kept);

  std::shared_ptr<Assets::GameDatas> loaded = MenueMain::LoadData();
  if (!loaded) {
    error = MenueMain::filestream.error;
    return false;
  }
  // The earlier, unreadable file (if it blocked saves) is now kept aside, so saving is safe again.
  MenueMain::savesBlocked = false;
  if (engine::Notice::Current() == MenueMain::kKeptAsItIsNotice) engine::Notice::Clear();
  if (MenueMain::catalogue) {
    MenueMain::Reconcile(*loaded, *MenueMain::catalogue);
  } else {
    // Before the lobby has said what it offers: only item 0 of every kind is known to be free.
    for (const auto& member : savedrecord::kGameDatasMembers) {
      // Rows of another kind give null here and are passed over. Flags 0, 0, 1 become 1, 0, 1,
      // while an absent or empty array stays as it is.
      if (const auto* flags = std::get_if<savedrecord::Flags Assets::GameDatas::*>(&member.field)) {
        std::optional<Assets::OwnedFlags>& owned = (*loaded).*(*flags);
        if (owned && !owned->empty()) (*owned)[0] = 1;
      }
    }
  }
  MenueMain::gameData = loaded;
  MenueMain::unsavedChanges = false;  // the record is the file just written
  // Marks a record as stored, the same mark GameMain::RoundRecord sets after loading one.
  engine::Preferences::SetString("game", "1");
  return true;
}

bool ExportSave(std::string& bytes, std::string& error) {
  error.clear();
  bytes.clear();
  // The read uses the same size limit as ImportSave, so an exported file is not too large to be
  // imported again.
  const engine::FileRead file = engine::ReadRegularFile(MenueMain::SavePath(), MenueMain::kMaxSaveBytes);
  if (!file.error.empty()) {
    error = file.error;
    return false;
  }
  bytes.assign(file.bytes.begin(), file.bytes.end());
  return true;
}

}  // namespace persistence
