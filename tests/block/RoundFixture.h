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
#include "support/GameTestBase.h"

class RoundFixture : public GameTestBase {
 protected:
  RoundFixture() : GameTestBase("block", 20240611) {}

  // Runs frames of dt seconds for about `seconds`.
  void Run(double seconds, float dt = 0.02f) {
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) engine_->Frame(dt);
  }
};
