// The lobby's save export and import, where the platform lets the player pick
// files (the browser): progress moves between a desktop and a phone as the
// save file's own bytes.
#pragma once

#include "engine/core/Object.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine
class LobbyUiController;

// Adds the two buttons to the lobby's home layer; adds nothing where the
// platform has no file transfer.
void AddSaveTransferButtons(engine::Scene& scene, engine::SceneObject& home, engine::Handle<LobbyUiController> lobby);
