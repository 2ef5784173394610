#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "app/Runner.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Notice.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SafeFile.h"
#include "engine/text/Language.h"
#include "engine/ui/Ui.h"
#include "hud/UiController.h"
#include "lobby/Challenge.h"
#include "lobby/Daily.h"
#include "lobby/LobbyUiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/Scenes.h"
#include "state/RoundState.h"
#include "state/SessionState.h"
#include "support/Catalogue.h"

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
  {
    // The privacy address is the session's, given to the engine the run plays in.
    engine::Engine engine;
    ASSERT_TRUE(app::PrepareEngine(engine, o, error)) << error;
    EXPECT_EQ(SessionOf(engine).lobbyUiController.privacyUrlOverride, "https://example.org/policy");
  }

  engine::Random first;
  const std::uint64_t a = first.Next();
  ASSERT_TRUE(app::SetUpProcess(o, error));
  engine::Random again;
  EXPECT_EQ(again.Next(), a) << "the same --seed repeats the same numbers";
  engine::Log::SetFile("");
  engine::DataDirectory::ClearOverride();
  engine::Random::ClearProcessSeed();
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
  MenueMain::EnsureRecord(testsupport::Catalogue(8, 3));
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

// ---- Challenges and the daily tower ----

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

engine::SceneObject* Find(engine::Engine& engine, const char* name) { return engine.CurrentScene().Find(name); }
bool Shown(engine::Engine& engine, const char* name) {
  engine::SceneObject* o = Find(engine, name);
  return o && o->ActiveInHierarchy();
}

void Click(engine::Engine& engine, const char* name) {
  engine::SceneObject* o = Find(engine, name);
  ASSERT_TRUE(o) << name;
  ASSERT_TRUE(o->ActiveInHierarchy()) << name;
  for (const auto& f : o->GetComponent<engine::Button>()->onClick) f();
}

std::string TextOf(engine::Engine& engine, const char* name) {
  engine::SceneObject* o = Find(engine, name);
  engine::TextLabel* label = o ? engine::FindTextLabel(*o) : nullptr;
  return label ? label->text : "(none)";
}

// One frame as the window and the headless loop run it.
void Step(app::FrameDriver& driver, engine::Engine& engine) {
  driver.BeforeFrame(engine);
  float dt = 1.0f / 60;
  driver.AtFrame(engine, dt);
  engine.Frame(dt);
}

struct ChallengeFixture : ::testing::Test {
  // One folder per test: ctest runs the tests side by side, and each holds its folder's lock.
  std::string dir;
  void SetUp() override {
    dir = ::testing::TempDir() + "/app_challenge_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    MenueMain::ResetClassState();
    app::Options o;
    o.dataDir = dir;
    o.seed = 5;
    std::string error;
    ASSERT_TRUE(app::SetUpProcess(o, error)) << error;
    engine::Preferences::Reload();
  }
  void TearDown() override {
    engine::Notice::Clear();
    engine::Log::SetFile("");
    engine::DataDirectory::ClearOverride();
    engine::Random::ClearProcessSeed();
    engine::Preferences::Reload();
    MenueMain::ResetClassState();
  }
};

// A round played in this run, sent as a code, watched later in the same run
// (after a lobby and more frames) ends on the same points without a byte of
// the save or the preferences changing; "Beat it" then plays the same seed
// for real and shows both scores.
TEST_F(ChallengeFixture, AFriendsRoundPlaysBackAndBeatItPlaysTheSameSeed) {
  engine::Engine engine;
  std::string error;
  app::Options played;
  played.autoplay = AutoMode::Good;
  auto player = app::FrameDriver::Create(played, error);
  ASSERT_TRUE(player) << error;
  ASSERT_TRUE(app::PrepareEngine(engine, played, error)) << error;
  std::uint64_t seed = 0;
  for (int i = 0; i < 40000 && player->Reports().empty(); ++i) {
    Step(*player, engine);
    if (engine.CurrentScene().Name() == "Game") seed = SessionOf(engine).challengeRound.roundSeed;
  }
  ASSERT_EQ(player->Reports().size(), 1u);
  const int points = player->Reports()[0].points;
  const float height = RoundOf(engine).gameMain.Blockhight;
  const double money = RoundOf(engine).uiController.Money;
  ASSERT_GT(points, 0);
  ASSERT_TRUE(SessionOf(engine).challengeRound.canShare());
  Click(engine, "ChallengeButton");
  EXPECT_EQ(TextOf(engine, "ChallengeStatus"), "Code copied");
  const std::optional<std::string> code = app::Outlets().readClipboard();
  ASSERT_TRUE(code && !code->empty());
  player.reset();

  // The friend's side: the lobby, a while, then the pasted code.
  app::Options friendRun;
  auto watcher = app::FrameDriver::Create(friendRun, error);
  ASSERT_TRUE(watcher) << error;
  engine.LoadScene("Menue");
  for (int i = 0; i < 30; ++i) Step(*watcher, engine);
  const std::string save = FileBytes(dir + "/data.dat");
  const std::string prefs = FileBytes(dir + "/prefs.txt");
  ASSERT_FALSE(save.empty());
  Click(engine, "PasteCodeButton");
  ASSERT_EQ(SessionOf(engine).challengeRound.mode, ChallengeRound::Mode::Watch);
  int frames = 0;
  for (; frames < 40000 && !(RoundOf(engine).RoundOver() && Shown(engine, "LostPopup")); ++frames)
    Step(*watcher, engine);
  EXPECT_EQ(SessionOf(engine).challengeRound.roundSeed, seed);
  EXPECT_EQ(RoundOf(engine).uiController.HPoints, points) << "the watched round ends where the friend's did";
  EXPECT_EQ(RoundOf(engine).gameMain.Blockhight, height);
  EXPECT_EQ(RoundOf(engine).uiController.Money, money);
  for (int i = 0; i < 120; ++i) Step(*watcher, engine);
  EXPECT_FALSE(Shown(engine, "ResultsPanel")) << "nothing is awarded for watching";
  EXPECT_EQ(TextOf(engine, "AgainButton"), "Beat it");
  EXPECT_EQ(TextOf(engine, "FriendScore"), "Friend: " + std::to_string(points));
  EXPECT_FALSE(Shown(engine, "ChallengeButton"));
  EXPECT_EQ(FileBytes(dir + "/data.dat"), save);
  EXPECT_EQ(FileBytes(dir + "/prefs.txt"), prefs);

  Click(engine, "AgainButton");
  Step(*watcher, engine);
  EXPECT_EQ(SessionOf(engine).challengeRound.mode, ChallengeRound::Mode::Beat);
  EXPECT_EQ(SessionOf(engine).challengeRound.roundSeed, seed);
  EXPECT_FALSE(engine::DataWrites::Blocked());
  std::filesystem::remove(dir + "/data.dat");
  RoundOf(engine).GiveUp();
  for (int i = 0; i < 5; ++i) Step(*watcher, engine);
  EXPECT_TRUE(Shown(engine, "ResultsPanel"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/data.dat")) << "the try is a normal round, saved as one";
  EXPECT_EQ(TextOf(engine, "YouScore"), "You: 0");
  EXPECT_EQ(TextOf(engine, "FriendScore"), "Friend: " + std::to_string(points));
  Click(engine, "MenueButton");
  Step(*watcher, engine);
  EXPECT_EQ(SessionOf(engine).challengeRound.mode, ChallengeRound::Mode::Normal);
}

TEST_F(ChallengeFixture, ARefusedCodeSaysSoAndChangesNothing) {
  engine::Engine engine;
  std::string error;
  app::Options o;
  auto driver = app::FrameDriver::Create(o, error);
  ASSERT_TRUE(driver) << error;
  ASSERT_TRUE(app::PrepareEngine(engine, o, error)) << error;
  for (int i = 0; i < 5; ++i) Step(*driver, engine);
  const std::string save = FileBytes(dir + "/data.dat");
  const std::string prefs = FileBytes(dir + "/prefs.txt");
  const std::string start = engine::Tr(kChallengeNoticeStart);
  const std::pair<std::string, std::string> cases[] = {
      {"", "there is no code to read"},
      {"not a code at all", "it is damaged or incomplete"},
      {std::string(app::kMaxChallengeCodeChars + 5, 'A'), "it is too long"},
      {app::Base64UrlEncode(std::string("TWRC\x01\x05") + "0.0.0" + "\x01"),
       "it was made with another version of the game (0.0.0)"},
  };
  for (const auto& [code, says] : cases) {
    SCOPED_TRACE(says);
    app::Outlets().copy(code);
    Click(engine, "PasteCodeButton");
    EXPECT_EQ(engine::Notice::Current(), start + says);
    EXPECT_TRUE(engine.PendingSceneLoad().empty());
    EXPECT_EQ(SessionOf(engine).challengeRound.mode, ChallengeRound::Mode::Normal);
    Step(*driver, engine);
    EXPECT_EQ(engine.CurrentScene().Name(), "Menue");
  }
  EXPECT_EQ(FileBytes(dir + "/data.dat"), save);
  EXPECT_EQ(FileBytes(dir + "/prefs.txt"), prefs);
  Click(engine, "StartButton");
  Step(*driver, engine);
  EXPECT_EQ(engine::Notice::Current(), "") << "the refusal is the lobby's news, not the round's";
}

TEST(Daily, TheDayNumberCountsEveryCalendarDay) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"1970-01-01", 0},
      {"2023-12-31", 19722},
      {"2024-01-01", 19723},
      {"2024-02-28", 19781},
      {"2024-02-29", 19782},
      {"2024-03-01", 19783},
      {"2000-02-29", 11016},
      {"2100-03-01", 47541},
      {"9999-12-31", 2932896},
      {"2023-02-29", std::nullopt},
      {"2100-02-29", std::nullopt},
      {"2024-04-31", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"2024-01-00", std::nullopt},
      {"1969-12-31", std::nullopt},
      {"2024-2-29", std::nullopt},
      {"2024/02/29", std::nullopt},
      {"2024-02-29 ", std::nullopt},
      {"+024-02-29", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [date, day] : cases) EXPECT_EQ(Daily::DayNumber(date), day) << date;
}

TEST(Daily, TheSeedOfADayIsFixedForEveryPlayer) {
  // Worked out by hand from the formula in Daily.h: a change here splits the players' towers.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"1970-01-01", 0x536F393F24CFF713ull}, {"2024-02-29", 0x3A7CB6B22B37B04Cull},
      {"2024-03-01", 0xC83B616029EE97D2ull}, {"2023-12-31", 0xD3A332E6A897DA5Aull},
      {"2024-01-01", 0xC7EB64A460024840ull},
  };
  for (const auto& [date, seed] : cases) EXPECT_EQ(Daily::SeedOf(date), seed) << date;
  EXPECT_FALSE(Daily::SeedOf("2023-02-29"));
}

TEST_F(ChallengeFixture, TheDaysBestIsKeptForThatDayOnly) {
  EXPECT_FALSE(Daily::BestOf("2024-02-29"));
  EXPECT_TRUE(Daily::Record("2024-02-29", 50));
  EXPECT_FALSE(Daily::Record("2024-02-29", 40)) << "a lower score keeps the best";
  EXPECT_FALSE(Daily::Record("2024-02-29", 50));
  EXPECT_EQ(Daily::BestOf("2024-02-29"), 50);
  EXPECT_FALSE(Daily::BestOf("2024-03-01"));
  EXPECT_TRUE(Daily::Record("2024-03-01", 10)) << "a new day starts from nothing";
  EXPECT_EQ(Daily::BestOf("2024-03-01"), 10);
  EXPECT_FALSE(Daily::BestOf("2024-02-29"));
  EXPECT_FALSE(Daily::Record("2024-02-30", 99));
  for (const char* kept : {"2024-03-01 x", "2024-03-01 -5", "2024-03-01", "2024-03-0110", "2024-03-01 10 "}) {
    engine::Preferences::SetString(Daily::kBestKey, kept);
    EXPECT_FALSE(Daily::BestOf("2024-03-01")) << kept;
  }
}

// The lobby's control shows the day's best, and a daily round keeps it.
TEST_F(ChallengeFixture, ADailyRoundPlaysTheDaysSeedAndKeepsItsBest) {
  engine::Engine engine;
  SessionOf(engine).daily.todayOverride = "2024-02-29";
  std::string error;
  app::Options o;
  auto driver = app::FrameDriver::Create(o, error);
  ASSERT_TRUE(driver) << error;
  ASSERT_TRUE(app::PrepareEngine(engine, o, error)) << error;
  for (int i = 0; i < 3; ++i) Step(*driver, engine);
  EXPECT_EQ(TextOf(engine, "DailyButton"), "Daily");
  Click(engine, "DailyButton");
  for (int i = 0; i < 3; ++i) Step(*driver, engine);
  EXPECT_EQ(SessionOf(engine).challengeRound.roundSeed, *Daily::SeedOf("2024-02-29"));
  RoundOf(engine).uiController.HPoints = 321;
  RoundOf(engine).GiveUp();
  for (int i = 0; i < 3; ++i) Step(*driver, engine);
  EXPECT_EQ(Daily::BestOf("2024-02-29"), 321);
  Click(engine, "MenueButton");
  for (int i = 0; i < 3; ++i) Step(*driver, engine);
  EXPECT_EQ(TextOf(engine, "DailyButton"), "Daily \u00b7 321");
  Click(engine, "StartButton");
  for (int i = 0; i < 3; ++i) Step(*driver, engine);
  EXPECT_FALSE(SessionOf(engine).challengeRound.daily) << "PLAY is an ordinary round";
}

}  // namespace
