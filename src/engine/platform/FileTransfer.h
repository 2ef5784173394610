// Moving a file between the player's own files and the game, where the
// platform lets the player pick files by hand (the browser: a download, a file
// chooser). Elsewhere the data folder is a plain folder and none of this exists.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class FileTransfer {
 public:
  static bool Available();
  // Hands the bytes to the player as a file named `name`. False when it cannot.
  static bool Offer(const std::string& name, std::span<const std::uint8_t> bytes);
  // Lets the player pick one file; `picked` runs with its bytes later, between
  // frames, and never runs when the player picks nothing.
  using Picked = std::function<void(std::vector<std::uint8_t>)>;
  static void Pick(Picked picked);
};

}  // namespace engine
