// Shared set-up for tests that run the game's scenes headless: a throw-away
// data folder, no record in memory, and a new engine (and with it a new round
// and session state) with both scenes registered.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base_camera/BaseController.h"
#include "block/Cube_Script.h"
#include "block/GetPointsByHightTextAnimationHelper.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "lobby/LobbyUiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/Scenes.h"
#include "support/TestFolders.h"

class GameTestBase : public ::testing::Test {
 protected:
  // A seed of 0 leaves the random seeds differing per run.
  explicit GameTestBase(const char* folderTag, std::uint64_t seed = 0) : tag_(folderTag), seedValue_(seed) {}

  void SetUp() override {
    folder_.emplace(tag_);
    dataDir_ = folder_->Path();
    dataFolder_.emplace(dataDir_);
    seed_.emplace(seedValue_);
    MenueMain::ResetClassState();
    engine::Log::ClearRecent();
    engine::UrlOpener::ClearRequests();
    engine_ = std::make_unique<engine::Engine>();
    RegisterScenes(*engine_);
  }

  void TearDown() override {
    engine_.reset();
    seed_.reset();
    dataFolder_.reset();
    folder_.reset();
  }

  std::unique_ptr<engine::Engine> engine_;
  std::filesystem::path dataDir_;

 private:
  std::string tag_;
  std::uint64_t seedValue_;
  std::optional<testsupport::TempFolder> folder_;
  std::optional<testsupport::DataFolderOverride> dataFolder_;
  std::optional<testsupport::ProcessSeed> seed_;
};
