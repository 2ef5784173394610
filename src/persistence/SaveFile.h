// File operations behind the save file: a replace that a crash or a full disk
// cannot leave half-written, a bounded read, and setting a bad file aside.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace persistence {

// Writes `bytes` to path + ".tmp", syncs it and renames it over `path`, then
// syncs the folder. On failure `path` is untouched; returns what went wrong.
std::optional<std::string> WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

struct ReadOutcome {
  std::vector<std::uint8_t> bytes;  // at most maxBytes of them
  std::uint64_t fileSize = 0;
  std::string error;                // set when the file could not be read
};
ReadOutcome ReadFilePrefix(const std::string& path, std::size_t maxBytes);

// Renames `path` to path + suffix + "-YYYYMMDD-HHMMSS" (local time), adding
// "-1", "-2", ... while that name is taken; never replaces an existing file.
// Returns the new path, or nullopt with `error` set.
std::optional<std::string> SetAside(const std::string& path, const std::string& suffix, std::string& error);

}  // namespace persistence
