/*
 * Two lobby buttons carry the save out and in as raw bytes: export hands them to the platform's
 * file offer, import passes a picked file to the persistence code and then reloads the lobby
 * scene. Failures are logged in detail, while the player sees a plain notice.
 */
#include "lobby/SaveTransfer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/FileTransfer.h"
#include "engine/platform/Notice.h"
#include "lobby/LobbyUiController.h"
#include "persistence/SaveImport.h"
#include "scenes/LobbyArt.h"

namespace {

using namespace lobbyart;

void Export() {
  std::string bytes;
  std::string error;
  // The order matters: the file is offered only once ExportSave has succeeded and filled the
  // bytes.
  if (!persistence::ExportSave(bytes, error) ||
      !engine::FileTransfer::Offer("data.dat", {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) {
    engine::Log::Error("could not export the save: " + error);
    engine::Notice::Set("The save could not be exported.");
  }
}

void Import(engine::Handle<LobbyUiController> lobby) {
  // The callback keeps its own copy of the lobby handle and tests it before use, since the pick
  // may finish after that lobby is gone.
  engine::FileTransfer::Pick([lobby](std::vector<std::uint8_t> bytes) {
    std::string error;
    if (!persistence::ImportSave(std::string(bytes.begin(), bytes.end()), error)) {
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
  // Each pair is placed symmetrically: 196 wide with centres 204 apart leaves a gap of 8, and in
  // portrait 310 wide at 332 apart leaves 22.
  if (!engine::FileTransfer::Available()) return;
  // The footer's free middle in landscape, the free row above the footer in portrait.
  engine::Button* exportButton = MakeButton(scene, home, "ExportSaveButton", "Export save", kBottom, {-102, 62},
                                            {196, kMinTouch}, kQuiet, kMinFont);
  SetPortrait(*exportButton, {kBottom, {-166, 166}, {310, kMinTouch}});
  exportButton->onClick.push_back(&Export);
  engine::Button* importButton = MakeButton(scene, home, "ImportSaveButton", "Import save", kBottom, {102, 62},
                                            {196, kMinTouch}, kQuiet, kMinFont);
  SetPortrait(*importButton, {kBottom, {166, 166}, {310, kMinTouch}});
  importButton->onClick.push_back([lobby] { Import(lobby); });
}
