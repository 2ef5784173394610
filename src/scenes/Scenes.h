// The two scenes of the game, built in code.
#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

// Registers "Menue" (the lobby) and "Game" (a round) with the engine.
void RegisterScenes(engine::Engine& engine);

void BuildGameScene(engine::Scene& scene);
void BuildMenueScene(engine::Scene& scene);
