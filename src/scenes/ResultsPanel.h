// The results panel inside the round's lost popup, with the two buttons that
// leave the round.
#pragma once

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine
class GameMain;

// Builds the panel (GoldTexController, its labels and clip player) and the
// "AgainButton" and "MenueButton" buttons under the popup, wired to the controller.
void BuildResultsPanel(engine::Scene& scene, engine::SceneObject& lostPopup, GameMain& game);
