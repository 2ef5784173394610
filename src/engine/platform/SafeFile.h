// The one way the game writes a file into its data folder, and the one way it
// reads one back. Neither follows a planted link or waits on a FIFO, and a
// crash mid-write leaves the old file in place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct FileRead {
  std::vector<std::uint8_t> bytes;  // at most the asked-for number of them
  std::uint64_t fileSize = 0;
  bool missing = false;  // nothing at all under that name
  std::string error;     // set whenever the file could not be read
};

// Opens without following a link and without blocking; anything but a
// regular file is unreadable.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Writes to a fresh temp name beside `path` (created exclusively, unique per
// process), syncs it, renames it over `path` and syncs the folder. On failure
// `path` is untouched and the reason is returned.
std::optional<std::string> ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);
std::optional<std::string> ReplaceFile(const std::string& path, const std::string& text);

// Removes the temp files a killed game left in `folder`: only the exact temp
// names ReplaceFile gives the game's own files (the save and the preferences),
// never another file whose name merely ends the same way. Only safe while this
// game holds the folder. Links are removed, never followed.
void RemoveStaleTemps(const std::string& folder);

// A session that must not write into the data folder at all: every
// ReplaceFile fails with the reason given.
class DataWrites {
 public:
  static void Block(const std::string& reason);
  static void Allow();
  static bool Blocked();
  static const std::string& Reason();
};

}  // namespace engine
