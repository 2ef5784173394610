// The change from lobby to round comes in from dark; the pointer keeps working
// meanwhile: a block drawn during the fade is made, charged and dropped once.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "WindowRun.h"
#include "app/ScriptRunner.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "hud/UiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/Scenes.h"

TEST(FadeInWindow, InputDuringTheFadeCountsOnce) {
  const std::string dir = ::testing::TempDir() + "tower-sdl-fade-data";
  std::filesystem::remove_all(dir);
  engine::DataDirectory::SetOverride(dir);
  engine::Preferences::Reload();
  ResetGameClassState();
  engine::Random::SetProcessSeed(5);
  {
    engine::Engine engine;
    RegisterScenes(engine);
    engine.LoadScene("Menue");
    // PLAY, then at once (the round is still fading in) a drag and a release.
    std::string error;
    std::optional<app::ScriptRunner> runner = app::ScriptRunner::Parse(
        "wait 5\nclick StartButton\nwait 2\npressw 0\nmovew 1\nmovew 2\nrelease\nwait 3\n", error);
    ASSERT_TRUE(runner) << error;
    int gameFrames = 0;
    RunAndShoot(engine, 16, [&](engine::Engine& e) {
      if (e.CurrentScene().Name() == "Game") ++gameFrames;
      runner->BeforeFrame(e);
      return !runner->Failed();
    });
    EXPECT_FALSE(runner->Failed()) << runner->Error();
    ASSERT_EQ(engine.CurrentScene().Name(), "Game");
    EXPECT_LT(gameFrames, 12) << "all of it within a fifth of a second at 60 Hz";
    EXPECT_DOUBLE_EQ(GameMain::lastCost, 45) << "one block, two units wide";
    EXPECT_DOUBLE_EQ(UiController::Money, 955) << "charged once";
    EXPECT_FALSE(engine.CurrentScene().FindWithTag("LevelObject").empty());
    EXPECT_EQ(engine.CurrentScene().FindWithTag("LevelObject").size(), 1u);
  }
  engine::Random::ClearProcessSeed();
  engine::DataDirectory::ClearOverride();
  engine::Preferences::Reload();
}
