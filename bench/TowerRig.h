// A round of the real "Game" scene with a tower built quickly: each block is
// cloned from the starting block, placed exactly on the top block and landed
// through its own landing rule, as a perfect drop would land it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine
class GameMain;

namespace bench {

// No record in memory, a fixed seed and a throw-away data folder (each engine
// brings a fresh round state of its own).
class GameProcess {
 public:
  explicit GameProcess(const std::string& tag, std::uint64_t seed = 7);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  const std::filesystem::path& DataDir() const { return dataDir_; }

 private:
  std::filesystem::path dataDir_;
};

class TowerRig {
 public:
  // Works on an engine owned elsewhere (the window's), or on its own.
  explicit TowerRig(engine::Engine& engine);
  TowerRig();
  ~TowerRig();
  TowerRig(const TowerRig&) = delete;
  TowerRig& operator=(const TowerRig&) = delete;

  engine::Engine& Engine() { return *engine_; }

  // Registers the scenes (unless done already), loads "Game" and runs its first frames.
  // False when the scene lacks what a round needs.
  bool StartRound(bool registerScenes = true);
  // Lands one block on the top block, exactly as wide and exactly above it.
  // No frame runs. False when the round cannot take a block.
  bool LandBlock();
  // Lands `count` blocks with a frame of `dt` after every `every` blocks (and
  // after each of the first kFramedLandings), then runs frames until the timed
  // texts and camera rises of the landings are gone.
  static constexpr int kFramedLandings = 10;
  bool Build(int count, int every = 10, float dt = 1.0f / 60.0f);
  // Runs frames of dt for about `seconds` of virtual time.
  void Run(double seconds, float dt = 1.0f / 60.0f);
  // Keeps the round going whatever the landings did to the money.
  void KeepRoundAlive();

  int Landed() const { return landed_; }
  int Trimmed() const { return trimmed_; }

 private:
  std::unique_ptr<engine::Engine> owned_;
  engine::Engine* engine_ = nullptr;
  GameMain* game_ = nullptr;
  int landed_ = 0;
  int trimmed_ = 0;
};

// Blocks landed on the base in the current scene (the starting block aside).
std::size_t TowerBlocks(engine::Engine& engine);

}  // namespace bench
