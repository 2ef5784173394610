// A headless round of the real "Game" scene in a throw-away data folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base_camera/BaseController.h"
#include "block/Cube_Script.h"
#include "block/GetPointsByHightTextAnimationHelper.h"
#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/Scenes.h"

class RoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("tower-block-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dataDir_);
    engine::DataDirectory::SetOverride(dataDir_.string());
    engine::Random::SetProcessSeed(20240611);
    GameMain::ResetClassState();
    UiController::ResetClassState();
    GoldTexController::ResetClassState();
    BaseController::ResetClassState();
    GetPointsByHightTextAnimationHelper::ResetClassState();
    MenueMain::ResetClassState();
    engine_ = std::make_unique<engine::Engine>();
    RegisterScenes(*engine_);
  }

  void TearDown() override {
    engine_.reset();
    engine::DataDirectory::ClearOverride();
    engine::Random::ClearProcessSeed();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  // Runs frames of dt seconds for about `seconds`.
  void Run(double seconds, float dt = 0.02f) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) engine_->Frame(dt);
  }

  std::unique_ptr<engine::Engine> engine_;
  std::filesystem::path dataDir_;
};
