// A save file dropped onto the real window reaches the lobby's import: the
// drop event goes through the window's own event loop.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/sdl/FrontEnd.h"
#include "persistence/MenueMain.h"
#include "scenes/Scenes.h"
#include "support/Catalogue.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string rather than failing, so two missing files
// would compare equal. Here copy_file throws if the other save was never written, which rules that
// out.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DropWindow, ASaveDroppedOnTheLobbyWindowIsImported) {
  // The process id keeps test programs running at the same time apart; remove_all clears what an
  // earlier run with the same id left behind.
  const fs::path root = fs::temp_directory_path() / ("tower-drop-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "data");
  fs::create_directories(root / "other");
  // Another player's save, with gold this lobby has never had.
  engine::DataDirectory::SetOverride((root / "other").string());
  MenueMain::ResetClassState();
  MenueMain::gameData = MenueMain::NewFirstRunRecord(testsupport::Catalogue(8, 3));
  engine::Engine probe;
  RegisterScenes(probe);
  probe.LoadScene("Menue");
  probe.Frame(1.0f / 60);
  // Set after the frame, once the lobby has run, and just before SaveData writes the record out.
  MenueMain::gameData->gold = 4321;
  ASSERT_TRUE(MenueMain::SaveData());
  const std::string other = Read(root / "other" / "data.dat");
  fs::copy_file(root / "other" / "data.dat", root / "dropped.dat");

  // The second lobby starts on an empty folder with the static state reset, so 4321 gold can only
  // reach it through the dropped file.
  engine::DataDirectory::SetOverride((root / "data").string());
  MenueMain::ResetClassState();
  engine::Engine e;
  RegisterScenes(e);
  e.LoadScene("Menue");
  engine::sdl::WindowOptions o;
  o.width = 640;
  o.height = 360;
  o.mute = true;
  o.frameSeconds = 1.0 / 60;
  o.ignoreRealPointer = true;
  long frame = 0;
  const std::string path = (root / "dropped.dat").string();
  const int code = engine::sdl::RunWindow(e, o, [&](engine::Engine&) {
    // The counter is raised before the test, so the drop is pushed exactly once, and the frames up
    // to the 20th leave time for the import.
    if (++frame == 5) {
      SDL_Event drop{};
      drop.type = SDL_DROPFILE;
      drop.drop.file = static_cast<char*>(SDL_malloc(path.size() + 1));  // the front end frees it, as SDL's own
      // The extra byte copies the terminating zero that the C string in the event needs.
      std::memcpy(drop.drop.file, path.c_str(), path.size() + 1);
      SDL_PushEvent(&drop);
    }
    return frame < 20;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Read(root / "data" / "data.dat"), other) << "the dropped save, byte for byte";
  ASSERT_TRUE(MenueMain::gameData);
  EXPECT_EQ(MenueMain::gameData->gold, 4321);
  engine::DataDirectory::ClearOverride();
  MenueMain::ResetClassState();
  fs::remove_all(root);
}

}  // namespace
