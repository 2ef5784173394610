// The built-in player: reads the tower and the base's motion, and plays
// through the same pointer input a person uses (press, moves, release).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Input;
class Scene;
}  // namespace engine
class GameMain;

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
  struct Clock;
  struct Field;
  // A frame's steps, in the order PlayFrame takes them, with their helpers.
  void PlayFrame(engine::Engine& engine, const Clock& clock);
  void HoldStillWhileLoading(engine::Input& in);
  void EnterScene(std::int64_t now);
  void ReleaseClick(engine::Input& in, std::int64_t now);
  bool PressButton(engine::Engine& engine, const char* name);
  void StartFromLobby(engine::Engine& engine);
  void StartRound(std::int64_t now);
  bool ReadRound();  // true when a block landed in the frame that just ran
  void LearnFallSteps(bool landed, const Clock& clock);
  void LeaveFinishedRound(engine::Engine& engine);
  bool CountUpDone(engine::Scene& scene, std::int64_t since);
  void PlayBlock(engine::Engine& engine, GameMain& gm, const Clock& clock);
  // The block in hand, one function per phase.
  void StartBlock(engine::Engine& engine, const GameMain& gm, const Field& field);
  void GuessFallSteps(engine::Engine& engine);
  float ChooseAimAndLength(const Field& field, float holderScale);
  void PressToDraw(engine::Input& in, const Field& field, float local, float holderScale);
  void DrawBlock(engine::Input& in, const GameMain& gm, std::int64_t now);
  void HoldBlock(engine::Input& in, const GameMain& gm, const Field& field, std::int64_t now);
  void FollowFall(engine::Input& in, std::int64_t now);
  float LandingError(const Field& field, int j) const;

  AutoMode mode_;
  std::uint64_t seed_;
  std::vector<RoundReport> reports_;
  std::unique_ptr<State> state_;
};
