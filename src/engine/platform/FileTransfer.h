// Moving a save between the player's own files and the game: in the browser a
// download and a file chooser; on the desktop a file written into the
// player's download folder, and files dropped onto the window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class FileTransfer {
 public:
  static bool Available();
  // Hands the bytes to the player as a file named `name`. False when it cannot.
  // Where the platform writes it into a folder of the player's (the
  // desktop), offeredPath then names the file; elsewhere it stays empty.
  static bool Offer(const std::string& name, std::span<const std::uint8_t> bytes);
  static inline std::string offeredPath;
  // Lets the player pick one file; `picked` runs with its bytes later, between
  // frames, and never runs when the player picks nothing. On the desktop the
  // player picks by dropping a file onto the window (see onDrop) instead, and
  // pickHint says so.
  using Picked = std::function<void(std::vector<std::uint8_t>)>;
  static void Pick(Picked picked);
  static inline std::string pickHint;
  // The front end calls this with the path of each file dropped onto the
  // window; whoever takes drops (the lobby) sets it.
  static inline std::function<void(const std::string& path)> onDrop;
};

// The desktop's folder for files the player takes away: `xdg-user-dir
// DOWNLOAD` (run without a shell), else $HOME. Nothing when neither names a
// folder that exists.
std::optional<std::string> DownloadFolder();

// Writes `bytes` as a new file in `folder`, named `name` or, where that is
// taken, "stem-2.ext", "stem-3.ext" ...; never replaces nor follows anything
// already there. The path written, or nothing with `error` set.
std::optional<std::string> WriteNewFile(const std::string& folder, const std::string& name,
                                        std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace engine
