#include "scenes/Scenes.h"

#include "engine/Engine.h"

void RegisterScenes(engine::Engine& engine) {
  engine.RegisterScene("Game", BuildGameScene);
  engine.RegisterScene("Menue", BuildMenueScene);
}
