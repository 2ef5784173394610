// A headless "Game" scene in a throw-away data folder, with a scripted mouse.
// The camera is set so that screen x maps exactly onto world x
// (world x = screen x / 32 - 16), which keeps drag lengths exact.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base_camera/BaseController.h"
#include "base_camera/CameraAnimtionHelper.h"
#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"
#include "scenes/Scenes.h"
#include "state/RoundState.h"
#include "support/GameTestBase.h"

class GameRoundFixture : public GameTestBase {
 protected:
  static constexpr float kDt = 0.02f;

  GameRoundFixture() : GameTestBase("round", 777) {}

  void SetUp() override {
    GameTestBase::SetUp();
    engine_->GetInput().screenWidth = 1024;
    engine_->GetInput().screenHeight = 512;
  }

  // Loads "Game" and runs its first frame (the round set-up). The base is held
  // still unless a test says otherwise, so nothing drifts under the pointer.
  void StartRound(bool holdBase = true) {
    engine_->LoadScene("Game");
    engine_->Frame(kDt);
    auto* cam = Game().mainCamera.Get();
    ASSERT_NE(cam, nullptr);
    cam->minVisibleSize = {32, 16};
    cam->viewCentreOffset = {0, 0};
    if (holdBase) RoundOf(*engine_).baseController.speed = 0;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(kDt);
  }
  void Seconds(double s) { Frames(static_cast<int>(s / kDt + 0.5)); }

  // The mouse held (or not) over world x; one frame runs.
  void PointerAt(float worldX, bool down) {
    const float cameraX = Game().mainCamera->GetTransform().Position().x;
    engine_->GetInput().SetMouse({(worldX - cameraX + 16.0f) * 32.0f, 256.0f}, down);
    engine_->Frame(kDt);
  }
  // Press at `from`, drag to `to`, keep holding.
  void DragTo(float from, float to) {
    PointerAt(from, true);
    PointerAt(to, true);
  }
  void Release(float at) { PointerAt(at, false); }

  engine::Scene& SceneNow() { return engine_->CurrentScene(); }
  engine::SceneObject& Object(const char* name) {
    engine::SceneObject* o = SceneNow().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  GameMain& Game() { return *Object("GameMain").GetComponent<GameMain>(); }
  UiController& Hud() { return *Object("GameMain").GetComponent<UiController>(); }
  engine::SceneObject* InHand() { return Game().currentCube_o.Get(); }
  static engine::Material& Own(engine::SceneObject& o) { return o.GetComponent<engine::Renderer>()->OwnMaterial(); }

};
