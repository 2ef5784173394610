/*
 * Brings a save from outside into the game: a dropped file is read into bytes, and those go
 * through the same import as bytes handed over directly. A successful import reloads the lobby
 * scene. Failures are reported twice, in detail to the log and in plain words as a notice.
 */
#include "scenes/SaveTransfer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/FileTransfer.h"
#include "engine/platform/Notice.h"
#include "engine/platform/SafeFile.h"
#include "engine/text/Language.h"
#include "lobby/LobbyUiController.h"
#include "persistence/SaveImport.h"

namespace {

constexpr const char* kRefused = engine::TrLater("That file is not a save this game can read; nothing was changed.");

}  // namespace

const char* const kDropInLobby = engine::TrLater("Save files can be dropped onto the lobby to import them.");

bool ImportSaveBytes(engine::Handle<LobbyUiController> lobby, const std::string& bytes) {
  std::string error;
  if (!persistence::ImportSave(bytes, error)) {
    engine::Log::Error("could not import the save: " + error);
    // Blocked writes give their own reason, because the file itself may be fine then.
    engine::Notice::Set(engine::DataWrites::Blocked()
                            ? engine::Tr("The save was not imported: ") + engine::Tr(engine::DataWrites::Reason()) + "."
                            : std::string(engine::Tr(kRefused)));
    return false;
  }
  // Matched by its translated text, so a notice about anything else stays up.
  if (engine::Notice::Current() == engine::Tr(kRefused)) engine::Notice::Clear();
  // The lobby loads the record when it is built.
  if (lobby) lobby->GetEngine().LoadScene("Menue");
  // True even if the lobby is gone: the import stands, only the reload is skipped.
  return true;
}

bool ImportSaveFile(engine::Handle<LobbyUiController> lobby, const std::string& path) {
  // Far past any save's size; the import refuses whatever is larger than a save.
  constexpr std::size_t kReadAtMost = 4u << 20;
  const engine::FileRead file = engine::ReadRegularFile(path, kReadAtMost);
  // The limit is 4,194,304 bytes: a file of exactly that size goes on to the import, one byte more
  // stops here.
  if (file.error.empty() && file.fileSize > kReadAtMost) {
    engine::Log::Error("the dropped file " + path + " is far too large to be a save file");
    engine::Notice::Set(engine::Tr(kRefused));
    return false;
  }
  if (!file.error.empty()) {
    engine::Log::Error("could not read the dropped file " + path + ": " + file.error);
    engine::Notice::Set(engine::Tr(kRefused));
    return false;
  }
  return ImportSaveBytes(lobby, std::string(file.bytes.begin(), file.bytes.end()));
}
