// The lobby's save export and import buttons (see SaveTransfer.h):
// built here, beside the rest of the lobby's look.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/FileTransfer.h"
#include "engine/platform/Notice.h"
#include "engine/text/Language.h"
#include "engine/ui/Ui.h"
#include "lobby/LobbyUiController.h"
#include "scenes/SaveTransfer.h"
#include "persistence/SaveImport.h"
#include "scenes/InfoPanel.h"
#include "scenes/LobbyArt.h"

namespace {

using namespace lobbyart;

// The desktop's pick hint (FileTransfer::pickHint), marked here for the catalogues; shown through Tr.
[[maybe_unused]] constexpr const char* kDesktopPickHint =
    engine::TrLater("Drop a save file onto this window to import it");

// A line of the footer that says, for a few seconds, where an export went or
// how to import; then clears itself.
class TransferStatus : public engine::BehaviourOf<TransferStatus> {
 public:
  engine::Handle<engine::TextLabel> label;
  void Say(const std::string& text) {
    if (label) label->text = text;
    left_ = 8;
  }
  void RemapReferences(const engine::ReferenceMap& m) override { m.Remap(label); }

 protected:
  void OnFrame() override {
    if (left_ <= 0) return;
    left_ -= GetEngine().GetTime().deltaTime;
    if (left_ <= 0 && label) label->text.clear();
  }

 private:
  float left_ = 0;  // seconds
};

// A path as the status line shows it: the home folder as "~", and a long
// one by its end, so it stays on the line.
std::string Shown(std::string path) {
  const char* home = std::getenv("HOME");
  if (home && *home && path.rfind(std::string(home) + "/", 0) == 0) path = "~" + path.substr(std::strlen(home));
  constexpr std::size_t kMax = 56;
  if (path.size() <= kMax) return path;
  std::size_t from = path.size() - (kMax - 3);
  while (from < path.size() && (static_cast<unsigned char>(path[from]) & 0xC0) == 0x80) ++from;
  return "..." + path.substr(from);
}

void Export(engine::Handle<TransferStatus> status) {
  std::string bytes;
  std::string error;
  if (!persistence::ExportSave(bytes, error) ||
      !engine::FileTransfer::Offer("data.dat", {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) {
    engine::Log::Error("could not export the save: " + error);
    engine::Notice::Set(engine::Tr("The save could not be exported."));
    return;
  }
  if (!engine::FileTransfer::offeredPath.empty()) {
    engine::Log::Info("exported the save to " + engine::FileTransfer::offeredPath);
    if (status) status->Say(engine::Tr("Saved as ") + Shown(engine::FileTransfer::offeredPath));
  }
}

}  // namespace

void AddSaveTransferButtons(engine::Scene& scene, engine::SceneObject& home, engine::Handle<LobbyUiController> lobby) {
  if (!engine::FileTransfer::Available()) return;
  if (engine::Notice::Current() == engine::Tr(kDropInLobby)) engine::Notice::Clear();
  // The footer's free middle in landscape, the free row above the footer in portrait. Where the footer's
  // Credits and Privacy grow for a longer translation, the pair moves into the room left of it.
  const float shift = std::min(40.0f, infopanel::ExtraWidth(engine::Tr("Privacy"), "Privacy", kMinFont) +
                                          infopanel::ExtraWidth(engine::Tr("Credits"), "Credits", kMinFont));
  engine::Button* exportButton = MakeButton(scene, home, "ExportSaveButton", engine::Tr("Export save"), kBottom,
                                            {-102 - shift, 62}, {196, kMinTouch}, kQuiet, kMinFont);
  SetPortrait(*exportButton, {kBottom, {-166, 166}, {310, kMinTouch}});
  engine::Button* importButton = MakeButton(scene, home, "ImportSaveButton", engine::Tr("Import save"), kBottom,
                                            {102 - shift, 62}, {196, kMinTouch}, kQuiet, kMinFont);
  SetPortrait(*importButton, {kBottom, {166, 166}, {310, kMinTouch}});
  engine::TextLabel* line = Label(scene, home, "SaveTransferStatus", "", kTop, {0, -224}, {1000, 36}, 24, kSoftText);
  SetPortrait(*line, {kBottom, {0, 240}, {680, 36}});
  auto* status = line->GetObject().AddComponent<TransferStatus>();
  status->label = line;
  const engine::Handle<TransferStatus> said = status;

  exportButton->onClick.push_back([said] { Export(said); });
  importButton->onClick.push_back([lobby, said] {
    engine::FileTransfer::Pick(
        [lobby](std::vector<std::uint8_t> bytes) { ImportSaveBytes(lobby, std::string(bytes.begin(), bytes.end())); });
    if (said && !engine::FileTransfer::pickHint.empty()) said->Say(engine::Tr(engine::FileTransfer::pickHint));
  });
  // While this lobby is up, a file dropped onto the window is imported; in a
  // round the drop is turned away, so a round is never swapped from under the player.
  engine::FileTransfer::onDrop = [lobby](const std::string& path) {
    if (!lobby || !lobby->GetObject().ActiveInHierarchy()) {
      engine::Log::Info("a file dropped outside the lobby is not imported: " + path);
      engine::Notice::Set(engine::Tr(kDropInLobby));
      return;
    }
    ImportSaveFile(lobby, path);
  };
}
