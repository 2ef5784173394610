// The built-in player: reads the tower and the base's motion, and plays
// through the same pointer input a person uses (press, moves, release).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

enum class AutoMode { Perfect, Good, Poor, Miss };

struct RoundReport {
  int blocksLanded = 0;
  int perfectPlacements = 0;
  int highestMultiplier = 1;
  int points = 0;
  double money = 0;
  std::string deadMessage;
};

class AutoPlayer {
 public:
  AutoPlayer(AutoMode mode, std::uint64_t seed);
  ~AutoPlayer();
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;
  // Called before every engine frame: writes this frame's input. In the lobby
  // it presses "StartButton"; after a round's count-up it alternates between
  // "AgainButton" and "MenueButton".
  void BeforeFrame(engine::Engine& engine);
  // Rounds finished so far, oldest first.
  const std::vector<RoundReport>& Reports() const { return reports_; }

 private:
  struct State;
  AutoMode mode_;
  std::uint64_t seed_;
  std::vector<RoundReport> reports_;
  std::unique_ptr<State> state_;
};
