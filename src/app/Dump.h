// A JSON picture of the running game: the frame, the live objects of the scene
// and of the overlay drawn over it, and the registered class-wide fields. Used
// by scripts, tests and bug reports.
#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace app {

std::string DumpJson(const engine::Engine& engine);
// False (with a message) when the file cannot be written.
bool WriteDump(const engine::Engine& engine, const std::string& path, std::string& error);
// Writes text to a file; false (with a message) on failure.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace app
