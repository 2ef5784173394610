// The change from lobby to round comes in from dark; the pointer keeps working
// meanwhile: a block drawn during the fade is made, charged and dropped once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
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
#include "state/RoundState.h"

TEST(FadeInWindow, InputDuringTheFadeCountsOnce) {
  const std::string dir = ::testing::TempDir() + "tower-sdl-fade-data";
  std::filesystem::remove_all(dir);
  engine::DataDirectory::SetOverride(dir);
  engine::Preferences::Reload();
  MenueMain::ResetClassState();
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
    EXPECT_DOUBLE_EQ(RoundOf(engine).gameMain.lastCost, 45) << "one block, two units wide";
    EXPECT_DOUBLE_EQ(RoundOf(engine).uiController.Money, 955) << "charged once";
    EXPECT_FALSE(engine.CurrentScene().FindWithTag("LevelObject").empty());
    EXPECT_EQ(engine.CurrentScene().FindWithTag("LevelObject").size(), 1u);
  }
  engine::Random::ClearProcessSeed();
  engine::DataDirectory::ClearOverride();
  engine::Preferences::Reload();
}

// The window's start hook runs once SDL's video is up, before the first
// frame; a run that leaves its teardown to the exit still writes its picture,
// keeps SDL up for the exit to drop, and the process then ends cleanly.
TEST(WindowExit, StartHookAndTeardownLeftToTheExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dir = ::testing::TempDir() + "tower-sdl-exit-data";
  std::filesystem::remove_all(dir);
  engine::DataDirectory::SetOverride(dir);
  engine::Preferences::Reload();
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "left to the exit" : "torn down");
    auto run = [leave] {
      engine::Engine engine;
      RegisterScenes(engine);
      engine.LoadScene("Menue");
      int hookCalls = 0;
      bool videoUpAtHook = false, hookBeforeFirstFrame = false;
      engine::sdl::WindowOptions options;
      options.leaveToExit = leave;
      options.onVideoStarted = [&] {
        ++hookCalls;
        videoUpAtHook = SDL_WasInit(SDL_INIT_VIDEO) != 0;
      };
      const Picture pic = RunAndShoot(
          engine, 2,
          [&](engine::Engine&) {
            if (hookCalls == 1) hookBeforeFirstFrame = true;
            return true;
          },
          options);
      const bool sdlStillUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
      return hookCalls == 1 && videoUpAtHook && hookBeforeFirstFrame && pic.width > 0 && sdlStillUp == leave &&
             !::testing::Test::HasFailure();
    };
    if (!leave) {
      EXPECT_TRUE(run());
      continue;
    }
    // In a child of its own, which leaves as the game does after its last save.
    EXPECT_EXIT(std::_Exit(run() ? 0 : 3), ::testing::ExitedWithCode(0), "");
  }
  engine::DataDirectory::ClearOverride();
  engine::Preferences::Reload();
}
