#include "scenes/Scenes.h"

#include "base_camera/BaseController.h"
#include "block/GetPointsByHightTextAnimationHelper.h"
#include "engine/Engine.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "lobby/LobbyUiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"

void RegisterScenes(engine::Engine& engine) {
  engine.RegisterScene("Game", BuildGameScene);
  engine.RegisterScene("Menue", BuildMenueScene);
}

void ResetGameClassState() {
  GameMain::ResetClassState();
  UiController::ResetClassState();
  GoldTexController::ResetClassState();
  BaseController::ResetClassState();
  GetPointsByHightTextAnimationHelper::ResetClassState();
  MenueMain::ResetClassState();
  LobbyUiController::ResetClassState();
}
