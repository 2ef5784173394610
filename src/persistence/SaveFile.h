// Setting a bad save file aside. Reading and writing go through the data
// folder's one safe reader and writer (engine/platform/SafeFile.h).
#pragma once

#include <optional>
#include <string>

namespace persistence {

// Renames `path` (whatever kind of file it is; a link is moved, not followed)
// to path + suffix + "-YYYYMMDD-HHMMSS" (local time), adding "-1", "-2", ...
// while that name is taken; never replaces an existing file. Returns the new
// path, or nullopt with `error` set.
std::optional<std::string> SetAside(const std::string& path, const std::string& suffix, std::string& error);

}  // namespace persistence
