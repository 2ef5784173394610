#include "lobby/SaveTransfer.h"

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/FileTransfer.h"
#include "engine/platform/Notice.h"
#include "lobby/LobbyUiController.h"
#include "persistence/MenueMain.h"
#include "persistence/SaveFile.h"
#include "scenes/LobbyArt.h"

#if __has_include("persistence/SaveImport.h")
#include "persistence/SaveImport.h"
#else
// FOR THE LEAD: a stand-in for persistence::ExportSave / ImportSave, used only
// until the save-safety branch (src/persistence/SaveImport.h) is merged; the
// real ones then take over through the __has_include above and this block can go.
namespace persistence {

inline bool ExportSave(std::vector<std::uint8_t>& bytes, std::string& error) {
  ReadOutcome file = ReadFilePrefix(MenueMain::SavePath(), MenueMain::kMaxSaveBytes);
  if (!file.error.empty()) {
    error = file.error;
    return false;
  }
  bytes = std::move(file.bytes);
  return true;
}

// Checked by the same reader as a file on disk; the current record is kept
// aside before the new one replaces it, then the record is loaded again.
inline bool ImportSave(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() > MenueMain::kMaxSaveBytes) {
    error = "the file is too large to be a save";
    return false;
  }
  const NrbfFormatter::Result parsed = MenueMain::formatter.Deserialize(bytes);
  if (!parsed.record) {
    error = "the file is not a readable save: " + parsed.error;
    return false;
  }
  const std::string path = MenueMain::SavePath();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !SetAside(path, ".before-import", error)) return false;
  if (auto failed = WriteFileAtomically(path, bytes)) {
    error = *failed;
    return false;
  }
  MenueMain::gameData.reset();
  return true;
}

}  // namespace persistence
#endif

namespace {

using namespace lobbyart;

void Export() {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!persistence::ExportSave(bytes, error) || !engine::FileTransfer::Offer("data.dat", bytes)) {
    engine::Log::Error("could not export the save: " + error);
    engine::Notice::Set("The save could not be exported.");
  }
}

void Import(engine::Handle<LobbyUiController> lobby) {
  engine::FileTransfer::Pick([lobby](std::vector<std::uint8_t> bytes) {
    std::string error;
    if (!persistence::ImportSave(bytes, error)) {
      engine::Log::Error("could not import the save: " + error);
      engine::Notice::Set("That file is not a save this game can read; nothing was changed.");
      return;
    }
    // The lobby loads the record when it is built.
    if (lobby) lobby->GetEngine().LoadScene("Menue");
  });
}

}  // namespace

void AddSaveTransferButtons(engine::Scene& scene, engine::SceneObject& home, engine::Handle<LobbyUiController> lobby) {
  if (!engine::FileTransfer::Available()) return;
  engine::Button* exportButton =
      MakeButton(scene, home, "ExportSaveButton", "Export save", kBottomLeft, {110, 230}, {190, 50}, kQuiet, 22);
  exportButton->onClick.push_back(&Export);
  engine::Button* importButton =
      MakeButton(scene, home, "ImportSaveButton", "Import save", kBottomRight, {-110, 230}, {190, 50}, kQuiet, 22);
  importButton->onClick.push_back([lobby] { Import(lobby); });
}
