#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "app/Runner.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataLock.h"
#include "engine/platform/Notice.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SafeFile.h"
#include "engine/text/Language.h"
#include "persistence/MenueMain.h"
#include "lobby/LobbyUiController.h"

namespace {

std::string WriteScript(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

TEST(Runner, SetUpAppliesSeedDataFolderLogAndPrivacyAddress) {
  const std::string dir = ::testing::TempDir() + "/app_runner_data";
  std::filesystem::remove_all(dir);
  app::Options o;
  o.seed = 77;
  o.dataDir = dir;
  o.privacyUrl = "https://example.org/policy";
  std::string error;
  ASSERT_TRUE(app::SetUpProcess(o, error)) << error;

  EXPECT_EQ(engine::DataDirectory::Path(), dir);
  engine::Log::Error("app runner test line");
  std::ifstream log(dir + "/tower.log");
  std::string content((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find("app runner test line"), std::string::npos);
  EXPECT_EQ(LobbyUiController::privacyUrlOverride, "https://example.org/policy");

  engine::Random first;
  const std::uint64_t a = first.Next();
  ASSERT_TRUE(app::SetUpProcess(o, error));
  engine::Random again;
  EXPECT_EQ(again.Next(), a) << "the same --seed repeats the same numbers";
  engine::Log::SetFile("");
  engine::DataDirectory::ClearOverride();
  engine::Random::ClearProcessSeed();
  LobbyUiController::privacyUrlOverride.clear();
}

TEST(Runner, AFolderHeldByAnotherGameIsLeftExactlyAsItIs) {
  namespace fs = std::filesystem;
  const std::string dir = ::testing::TempDir() + "/app_runner_locked";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The other game: its own open of the lock file, locked.
  const int other = ::open((dir + "/tower.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  app::Options o;
  o.dataDir = dir;
  o.language = "en";  // the notice's own words, whatever the machine's language
  std::string error;

  EXPECT_FALSE(app::SetUpProcess(o, error, /*windowed=*/false));
  EXPECT_NE(error.find("another game is using the data folder"), std::string::npos) << error;

  error.clear();
  ASSERT_TRUE(app::SetUpProcess(o, error, /*windowed=*/true)) << error;
  EXPECT_EQ(engine::Notice::Current(), "Another game is using this data folder; progress will not be saved");
  MenueMain::EnsureRecord(8, 3);
  ASSERT_TRUE(MenueMain::gameData);
  EXPECT_FALSE(MenueMain::SaveData());
  engine::Preferences::SetString("mute", "1");
  engine::Log::Error("a line that has nowhere to go");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"tower.lock"});
  EXPECT_EQ(engine::Notice::Current(), "Another game is using this data folder; progress will not be saved");

  // Once the other game is gone the folder is ours.
  ::close(other);
  ASSERT_TRUE(app::SetUpProcess(o, error, /*windowed=*/false)) << error;
  EXPECT_TRUE(MenueMain::SaveData());
  engine::Log::SetFile("");
  engine::DataFolderLock::Release();
  engine::DataWrites::Allow();
  engine::Notice::Clear();
  engine::DataDirectory::ClearOverride();
  engine::Preferences::Reload();
  MenueMain::ResetClassState();
}

// --lang picks the texts' language before anything is said; a code the game has no texts for
// plays on in English with a warning, never an error.
TEST(Runner, LangChoosesTheTextsAndAnUnknownCodeGivesEnglish) {
  const std::string dir = ::testing::TempDir() + "/app_runner_lang";
  std::filesystem::remove_all(dir);
  app::Options o;
  o.dataDir = dir;
  std::string error;
  for (const auto& [code, chosen, warned] : {std::tuple{"de", "de", false}, std::tuple{"pt-BR", "pt_BR", false},
                                             std::tuple{"xx", "en", true}, std::tuple{"ja_JP.UTF-8", "en", true}}) {
    SCOPED_TRACE(code);
    o.language = code;
    engine::Log::ClearRecent();
    ASSERT_TRUE(app::SetUpProcess(o, error)) << error;
    EXPECT_EQ(engine::CurrentLanguage(), chosen);
    bool warning = false;
    for (const auto& e : engine::Log::Recent()) {
      warning |= e.level == engine::LogLevel::Warning && e.message.find(code) != std::string::npos;
    }
    EXPECT_EQ(warning, warned);
  }
  o.language = "de";
  ASSERT_TRUE(app::SetUpProcess(o, error)) << error;
  EXPECT_STREQ(engine::Tr(app::kFolderInUseNotice),
               "Ein anderes Spiel nutzt diesen Datenordner; der Fortschritt wird nicht gespeichert");
  engine::SetLanguage("en");
  engine::Log::SetFile("");
  engine::DataFolderLock::Release();
  engine::DataDirectory::ClearOverride();
}

TEST(Runner, TheEndOfTheScriptEndsTheRunOnlyWithoutAFrameLimit) {
  const std::string script = WriteScript("app_runner_wait.txt", "wait 2\n");
  for (long long frames : {-1LL, 10LL}) {
    SCOPED_TRACE(frames);
    app::Options o;
    o.scriptPath = script;
    o.frames = frames;
    std::string error;
    auto driver = app::FrameDriver::Create(o, error);
    ASSERT_TRUE(driver) << error;
    engine::Engine engine;
    EXPECT_TRUE(driver->BeforeFrame(engine));
    EXPECT_TRUE(driver->BeforeFrame(engine));
    EXPECT_EQ(driver->BeforeFrame(engine), frames >= 0);
    EXPECT_FALSE(driver->Failed());
  }
}

TEST(Runner, ABadOrMissingScriptIsRefusedBeforeTheRun) {
  app::Options o;
  std::string error;
  o.scriptPath = WriteScript("app_runner_bad.txt", "wait 1\nhop\n");
  EXPECT_FALSE(app::FrameDriver::Create(o, error));
  EXPECT_EQ(error, "script:2: unknown command \"hop\"");
  o.scriptPath = ::testing::TempDir() + "/app_runner_no_such_script.txt";
  EXPECT_FALSE(app::FrameDriver::Create(o, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(Runner, PrepareRefusesAnUnknownScene) {
  engine::Engine engine;
  app::Options o;
  o.scene = "Nowhere";
  std::string error;
  EXPECT_FALSE(app::PrepareEngine(engine, o, error));
  EXPECT_NE(error.find("Nowhere"), std::string::npos);
  o.scene = "Game";
  o.width = 640;
  o.height = 960;
  o.device = engine::DeviceType::Handheld;
  o.safeArea = {0, 132, 0, 68};
  ASSERT_TRUE(app::PrepareEngine(engine, o, error)) << error;
  EXPECT_EQ(engine.PendingSceneLoad(), "Game");
  EXPECT_EQ(engine.GetInput().screenWidth, 640);
  EXPECT_EQ(engine.GetInput().screenHeight, 960);
  EXPECT_EQ(engine.GetInput().deviceType, engine::DeviceType::Handheld);
  EXPECT_EQ(engine.GetInput().safeArea.top, 132);
  EXPECT_EQ(engine.GetInput().safeArea.bottom, 68);
}

}  // namespace
