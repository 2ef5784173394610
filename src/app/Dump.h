// A JSON picture of the running game: the frame, the live objects of the scene
// and of the overlay drawn over it, and the registered "Class.field" values. Used
// by scripts, tests and bug reports.
#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace app {

std::string DumpJson(const engine::Engine& engine);
// False (with a message) when the file cannot be written, or lies inside the
// data folder: nothing but the game's own writer ever writes there.
bool WriteDump(const engine::Engine& engine, const std::string& path, std::string& error);
// Writes text to a file; false (with a message) on failure or inside the data folder.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);
// Whether `path`, once links are followed, is the data folder or lies in it.
bool InsideDataFolder(const std::string& path);

}  // namespace app
