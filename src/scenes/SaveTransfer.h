// The lobby's save export and import: progress moves between a desktop and a
// phone as the save file's own bytes. In the browser through a download and a
// file chooser; on the desktop through the download folder and files dropped
// onto the lobby's window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine
class LobbyUiController;

// Adds the two buttons and a line that says where an export went to the
// lobby's home layer (built in scenes/SaveTransferButtons.cpp, with the rest
// of the lobby's look), and takes files dropped onto the window while this
// lobby is up; adds nothing where the platform has no file transfer.
void AddSaveTransferButtons(engine::Scene& scene, engine::SceneObject& home, engine::Handle<LobbyUiController> lobby);

// Shown when a file is dropped while no lobby is up.
extern const char* const kDropInLobby;

// The lobby's import of a save's bytes, from the file chooser or a drop:
// through the same check and set-aside as every import, then the lobby is
// rebuilt on the new record. False (with the player told) when refused.
bool ImportSaveBytes(engine::Handle<LobbyUiController> lobby, const std::string& bytes);
// The same for a file on disk, read as a regular file of at most a save's size.
bool ImportSaveFile(engine::Handle<LobbyUiController> lobby, const std::string& path);
