// Progress moving between the desktop and the player's files: the export into
// the download folder, and a save file dropped onto the lobby's window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileTransfer.h"
#include "engine/platform/Notice.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"
#include "persistence/MenueMain.h"
#include "scenes/Scenes.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so comparisons below rely on one side being known to
// have content.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A view, not a copy: the string must outlive it. Passing a literal inside a call works because
// the temporary string lives until the whole call has finished.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A scratch folder, and HOME and XDG_CONFIG_HOME pointing into it while the test runs.
class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together give each test its own folder, even when several run at
    // once.
    root_ = fs::temp_directory_path() / ("tower-transfer-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home" / ".config");
    Keep("HOME", (root_ / "home").string());
    Keep("XDG_CONFIG_HOME", (root_ / "home" / ".config").string());
    engine::Notice::Clear();
  }
  void TearDown() override {
    // Values go back in the order they were kept. Keep a name only once: a second Keep would store
    // the test's own value, and that one would be restored last.
    for (const auto& [name, value] : saved_) {
      // A variable that was not set before is removed, which is not the same as setting it to an
      // empty string.
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    // The hook is static, so a handler left in it would still be there for the next test.
    engine::FileTransfer::onDrop = nullptr;
    engine::Notice::Clear();
    engine::DataDirectory::ClearOverride();
    fs::remove_all(root_);
  }
  void Keep(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before setenv runs, since getenv's pointer may not survive a change
    // to the environment.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void DownloadsAt(const std::string& line) {
    // $HOME is written literally, as in a real user-dirs file, and is left for DownloadFolder to
    // expand. The unnamed stream closes at the end of the statement, so the text is on disk when
    // the next line runs.
    std::ofstream(root_ / "home" / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << line << "\"\n";
  }

  fs::path root_;
  // Each variable's name with its earlier value; nullopt means it was not set.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(TransferTest, TheDownloadFolderIsXdgsElseHome) {
  fs::create_directories(root_ / "home" / "Fetched");
  DownloadsAt("$HOME/Fetched");
  EXPECT_EQ(engine::DownloadFolder(), (root_ / "home" / "Fetched").string());
  // A download folder that is not there: the home folder.
  DownloadsAt("$HOME/Gone");
  // The same process sees the new answer, so the setting has to be read again on each call and not
  // remembered.
  EXPECT_EQ(engine::DownloadFolder(), (root_ / "home").string());
  // Only a folder counts.
  std::ofstream(root_ / "home" / "AFile") << "x";
  DownloadsAt("$HOME/AFile");
  EXPECT_EQ(engine::DownloadFolder(), (root_ / "home").string());
  ::setenv("HOME", (root_ / "nowhere").c_str(), 1);
  // With HOME naming a folder that does not exist, the fallback fails too. HOME can be set
  // directly here because SetUp has already kept its real value.
  EXPECT_EQ(engine::DownloadFolder(), std::nullopt);
}

TEST_F(TransferTest, AnExportNeverReplacesOrFollowsWhatIsThere) {
  const fs::path dir = root_ / "out";
  fs::create_directories(dir);
  std::ofstream(root_ / "precious") << "keep me";
  // A link already holds the first numbered name. Writing through it would change the file it
  // points to, so that file is read back below.
  fs::create_symlink(root_ / "precious", dir / "data-2.dat");
  std::string error;
  EXPECT_EQ(engine::WriteNewFile(dir.string(), "data.dat", Bytes("one"), error), (dir / "data.dat").string());
  EXPECT_EQ(engine::WriteNewFile(dir.string(), "data.dat", Bytes("two"), error), (dir / "data-3.dat").string())
      << "data-2.dat is a link: taken";
  EXPECT_EQ(engine::WriteNewFile(dir.string(), "README", Bytes("x"), error), (dir / "README").string());
  // The number goes before the extension, as in data-3.dat, or at the end when there is none.
  EXPECT_EQ(engine::WriteNewFile(dir.string(), "README", Bytes("y"), error), (dir / "README-2").string());
  EXPECT_EQ(Read(dir / "data.dat"), "one");
  EXPECT_EQ(Read(dir / "data-3.dat"), "two");
  EXPECT_EQ(Read(root_ / "precious"), "keep me");
  EXPECT_EQ(engine::WriteNewFile((root_ / "missing").string(), "data.dat", Bytes("z"), error), std::nullopt);
  // The message has to name the folder, so that a player can tell which one failed.
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// The real lobby, headless, in a data folder of its own.
class LobbyTransferTest : public TransferTest {
 protected:
  void SetUp() override {
    // The base comes first: it makes root_ and redirects HOME, which the lines below build on.
    TransferTest::SetUp();
    data_ = root_ / "data";
    fs::create_directories(data_);
    // Set before the preferences are reloaded and the lobby starts, so that neither works with a
    // folder other than the test's.
    engine::DataDirectory::SetOverride(data_.string());
    engine::Preferences::Reload();
    MenueMain::ResetClassState();
    engine_ = std::make_unique<engine::Engine>();
    RegisterScenes(*engine_);
    engine_->GetInput().screenWidth = 1280;
    engine_->GetInput().screenHeight = 720;
    engine_->LoadScene("Menue");
    Frames(3);
  }
  void TearDown() override {
    // The engine goes first, while its data folder and the override are still in place; the base
    // then removes both.
    engine_.reset();
    MenueMain::ResetClassState();
    TransferTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(1.0f / 60);
  }
  // Runs no extra frame after the script, so scripts here end in a wait to let the last click take
  // effect.
  void Play(const std::string& script) {
    std::string error;
    std::optional<app::ScriptRunner> runner = app::ScriptRunner::Parse(script, error);
    ASSERT_TRUE(runner) << error;
    while (runner->BeforeFrame(*engine_)) engine_->Frame(1.0f / 60);
    ASSERT_FALSE(runner->Failed()) << runner->Error();
  }
  // A save of another player's of this game (the same shop), with this much gold.
  std::string OtherSave(int gold) {
    const auto mine = MenueMain::gameData;
    // A copy of the record, so changing the gold does not touch the one the running lobby holds
    // through mine.
    MenueMain::gameData = std::make_shared<Assets::GameDatas>(*mine);
    MenueMain::gameData->gold = gold;
    const fs::path other = root_ / "other";
    fs::create_directories(other);
    // SaveData writes to the current data folder, so that is switched for the one call and
    // switched back, leaving the lobby's own save and record as they were.
    engine::DataDirectory::SetOverride(other.string());
    EXPECT_TRUE(MenueMain::SaveData());
    engine::DataDirectory::SetOverride(data_.string());
    MenueMain::gameData = mine;
    return Read(other / "data.dat");
  }

  fs::path data_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(LobbyTransferTest, AFileDroppedOnTheLobbyBecomesTheSaveWithTheOldOneKeptAside) {
  ASSERT_TRUE(engine::FileTransfer::onDrop) << "the lobby takes drops";
  // Puts a save in place first, so that the import has an old one to keep aside.
  ASSERT_TRUE(MenueMain::SaveData());
  const std::string before = Read(data_ / "data.dat");
  const std::string other = OtherSave(777);
  const fs::path dropped = root_ / "home" / "phone save.dat";
  std::ofstream(dropped, std::ios::binary) << other;

  engine::FileTransfer::onDrop(dropped.string());
  // Leaves frames for the import and for the lobby to load again with the new save.
  Frames(3);
  EXPECT_EQ(Read(data_ / "data.dat"), other) << "byte for byte";
  ASSERT_TRUE(MenueMain::gameData);
  EXPECT_EQ(MenueMain::gameData->gold, 777);
  int aside = 0;
  for (const auto& e : fs::directory_iterator(data_)) {
    // Finding the text at position 0 is a test for a prefix; whatever follows it in the name is
    // left open.
    if (e.path().filename().string().rfind("data.dat.before-import", 0) == 0) {
      ++aside;
      EXPECT_EQ(Read(e.path()), before);
    }
  }
  EXPECT_EQ(aside, 1);
  EXPECT_EQ(engine::Notice::Current(), "");

  // The lobby was built anew and takes the next drop; a file that is no save changes nothing.
  std::ofstream(root_ / "junk.dat") << "not a save";
  // The handler must be there again after the reload, not just from the first lobby.
  ASSERT_TRUE(engine::FileTransfer::onDrop);
  engine::FileTransfer::onDrop((root_ / "junk.dat").string());
  Frames(2);
  EXPECT_EQ(Read(data_ / "data.dat"), other);
  EXPECT_NE(engine::Notice::Current().find("not a save"), std::string::npos) << engine::Notice::Current();
  // Nor does a folder, a missing file or one far too large.
  fs::create_directories(root_ / "a folder");
  // One byte over the limit, the smallest size that must be refused.
  std::ofstream(root_ / "huge.dat") << std::string(MenueMain::kMaxSaveBytes + 1, 'x');
  for (const char* name : {"a folder", "missing.dat", "huge.dat"}) {
    engine::FileTransfer::onDrop((root_ / name).string());
    Frames(1);
    EXPECT_EQ(Read(data_ / "data.dat"), other) << name;
  }
}

TEST_F(LobbyTransferTest, ADropDuringARoundIsTurnedAway) {
  ASSERT_TRUE(MenueMain::SaveData());
  // Read before OtherSave runs; OtherSave writes to another folder, so this stays the lobby's true
  // content.
  const std::string before = Read(data_ / "data.dat");
  const fs::path dropped = root_ / "drop.dat";
  std::ofstream(dropped, std::ios::binary) << OtherSave(555);
  engine_->LoadScene("Game");
  Frames(3);
  // The hook stays set during a round, so a drop is answered with a notice that points to the
  // lobby instead of being ignored.
  ASSERT_TRUE(engine::FileTransfer::onDrop);
  engine::FileTransfer::onDrop(dropped.string());
  Frames(2);
  EXPECT_EQ(Read(data_ / "data.dat"), before);
  EXPECT_NE(engine::Notice::Current().find("lobby"), std::string::npos) << engine::Notice::Current();
  // Back in the lobby the notice goes and drops are taken again.
  engine_->LoadScene("Menue");
  Frames(3);
  EXPECT_EQ(engine::Notice::Current(), "");
}

TEST_F(LobbyTransferTest, TheLobbysExportLandsInTheDownloadFolderAndSaysWhere) {
  fs::create_directories(root_ / "home" / "Downloads");
  DownloadsAt("$HOME/Downloads");
  ASSERT_TRUE(MenueMain::SaveData());
  // The second click finds data.dat taken and so has to choose data-2.dat.
  Play("click ExportSaveButton\nwait 2\nclick ExportSaveButton\nwait 2\n");
  const fs::path first = root_ / "home" / "Downloads" / "data.dat";
  const fs::path second = root_ / "home" / "Downloads" / "data-2.dat";
  EXPECT_EQ(Read(first), Read(data_ / "data.dat"));
  EXPECT_EQ(Read(second), Read(data_ / "data.dat")) << "a second export leaves the first alone";
  // One label serves both exports, so it names the later file.
  const std::string said = engine_->CurrentScene().Find("SaveTransferStatus")->GetComponent<engine::TextLabel>()->text;
  EXPECT_EQ(said, "Saved as ~/Downloads/data-2.dat") << "the home folder shows as ~";
  // The line goes after a few seconds.
  Frames(9 * 60);
  EXPECT_EQ(engine_->CurrentScene().Find("SaveTransferStatus")->GetComponent<engine::TextLabel>()->text, "");

  // The import button tells a desktop player to drop the file.
  Play("click ImportSaveButton\nwait 2\n");
  EXPECT_NE(engine_->CurrentScene().Find("SaveTransferStatus")->GetComponent<engine::TextLabel>()->text.find("Drop"),
            std::string::npos);
}

}  // namespace
