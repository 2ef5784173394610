// The block behaviour on the starting block (the template of every new block)
// and the event-text templates it shows on the canvas.
#pragma once

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

// Adds Cube_Script (with its clip player and animator) to the starting block,
// builds the event-text templates (the five of the round and the word of a
// perfect placement) under the canvas and wires them in; the texts stay inside `room`.
void SetUpBlockBehaviour(engine::Scene& scene, engine::SceneObject& startingBlock, engine::SceneObject& base,
                         engine::SceneObject& canvas, engine::SceneObject& room);
