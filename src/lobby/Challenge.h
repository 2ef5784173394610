// A friend's round, watched and then beaten, and the daily tower: which kind
// of round the next "Game" scene is, the seed it plays on, and the results
// that compare the two scores. What the lobby hands to the round lives in the
// engine's session (SessionOf(engine).challengeRound). The program (which
// records rounds and reads codes) fills in the services; the scenes only call
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/text/Language.h"
#include "state/SessionState.h"

namespace engine {
class Engine;
class TextLabel;
class Button;
class Random;
}  // namespace engine
class GameMain;

class ChallengeRound {
 public:
  using Mode = ChallengeMode;

  // After watching: the same seed, played for real.
  static void BeatIt(engine::Engine& engine);
  // The day's tower; resets any challenge.
  static void StartDaily(engine::Engine& engine);
  // Called as the round's scene is built: gives the round its seed, or reads
  // the seed it drew, so that the round can be sent on.
  static void SeedRound(GameMain& game);
  // A generator's seed as Random(seed) takes it.
  static std::uint64_t SeedOf(const engine::Random& random);
};

inline constexpr const char* kChallengeNoticeStart = engine::TrLater("Challenge code refused: ");

// The results' challenge parts: the Challenge button, the friend's score
// beside the player's, and "Beat it" in place of "Play again" after watching.
// Sits on the lost popup and acts when the popup shows; its controls are
// made then, by `build`, so a round in play holds none of them.
class ChallengeResults : public engine::BehaviourOf<ChallengeResults> {
 public:
  std::function<void(ChallengeResults&)> build;
  engine::Handle<engine::Button> challenge_B;
  engine::Handle<engine::TextLabel> challengeStatus_t;
  engine::Handle<engine::SceneObject> duel_o;
  engine::Handle<engine::TextLabel> you_t;
  engine::Handle<engine::TextLabel> friend_t;
  engine::Handle<engine::TextLabel> againCaption_t;
  engine::Handle<engine::SceneObject> panel_o;
  engine::Handle<engine::SceneObject>
      watchBanner_o;  // over a watched round until its results  // the gold panel, which a watched round does not award

  void RemapReferences(const engine::ReferenceMap& m) override;
  void Share();

 protected:
  void OnEnable() override;
};
