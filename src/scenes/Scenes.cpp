#include "scenes/Scenes.h"

#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Notice.h"
#include "engine/text/Language.h"
#include "lobby/Challenge.h"
#include "round/GameMain.h"
#include "state/SessionState.h"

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
    SessionOf(scene.GetEngine()).challengeRound.Leave();
    BuildMenueScene(scene);
  });
}
