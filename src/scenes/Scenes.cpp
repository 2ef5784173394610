#include "scenes/Scenes.h"

#include "base_camera/BaseController.h"
#include "block/GetPointsByHightTextAnimationHelper.h"
#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Notice.h"
#include "engine/text/Language.h"
#include "hud/GoldTexController.h"
#include "hud/UiController.h"
#include "lobby/Challenge.h"
#include "lobby/LobbyUiController.h"
#include "persistence/MenueMain.h"
#include "round/GameMain.h"

void RegisterScenes(engine::Engine& engine) {
  engine.RegisterScene("Game", [](engine::Scene& scene) {
    // A refused challenge code was the lobby's news; a round starts without it.
    if (engine::Notice::Current().rfind(engine::Tr(kChallengeNoticeStart), 0) == 0) engine::Notice::Clear();
    BuildGameScene(scene);
    for (const auto& o : scene.Objects())
      if (auto* game = o->GetComponent<GameMain>()) ChallengeRound::SeedRound(*game);
  });
  engine.RegisterScene("Menue", [](engine::Scene& scene) {
    // Whatever way leads back to the lobby ends a challenge and the day's tower.
    ChallengeRound::Leave();
    BuildMenueScene(scene);
  });
}

void ResetGameClassState() {
  GameMain::ResetClassState();
  UiController::ResetClassState();
  GoldTexController::ResetClassState();
  BaseController::ResetClassState();
  GetPointsByHightTextAnimationHelper::ResetClassState();
  MenueMain::ResetClassState();
  LobbyUiController::ResetClassState();
  ChallengeRound::ResetClassState();
}
