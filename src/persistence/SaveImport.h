// Moving the save file in and out as bytes, for platforms where the player
// cannot reach the data folder (the browser).
#pragma once

#include <string>

namespace persistence {

// Installs `bytes` as the save file when they load as one. If they do not,
// nothing changes and `error` says why. If they do, the current save file is
// kept aside under a new name, the bytes replace it and MenueMain::gameData is
// reloaded from them.
bool ImportSave(const std::string& bytes, std::string& error);

// The current save file's bytes; false with `error` when there is none or it
// cannot be read.
bool ExportSave(std::string& bytes, std::string& error);

}  // namespace persistence
