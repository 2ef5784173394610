// A friend's round, watched and then beaten, and the daily tower: which kind
// of round the next "Game" scene is, the seed it plays on, and the results
// that compare the two scores. The program (which records rounds and reads
// codes) fills in the services; the scenes only call them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/text/Language.h"

namespace engine {
class Engine;
class TextLabel;
class Button;
class Random;
}  // namespace engine
class GameMain;

class ChallengeRound {
 public:
  enum class Mode {
    Normal,
    Watch,  // the friend's round plays back; nothing is awarded or saved
    Beat,   // a normal round on the friend's seed
  };
  static inline Mode mode = Mode::Normal;
  static inline long long friendPoints = 0;
  static inline std::uint64_t friendSeed = 0;
  static inline float friendBaseSpeed = 2;
  static inline bool daily = false;
  static inline std::string dailyDate;
  // The seed the round in the "Game" scene plays on, set as the scene is built.
  static inline std::uint64_t roundSeed = 0;
  // The base's speed the round starts with, which otherwise carries over from
  // the round before: a friend's round and its try start as the friend's did,
  // and every player's daily tower at the first speed.
  static inline float roundBaseSpeed = 2;

  // Set by the program. share: hands the round that just ended to a friend
  // (clipboard or share sheet); returns what the player is told. paste: reads
  // a code from the clipboard and watches it. watch: watches a code, or sets
  // the notice saying why not; true when the round is on its way.
  static inline std::function<std::string()> share;
  static inline std::function<void()> paste;
  static inline std::function<bool(std::string_view code)> watch;
  // True while the program has a finished round that share can send.
  static inline std::function<bool()> canShare;

  static bool Watching() { return mode == Mode::Watch; }
  // Starts watching: the next round (which the program loads) is the friend's.
  static void StartWatch(long long points, std::uint64_t seed, float baseSpeed);
  // After watching: the same seed, played for real.
  static void BeatIt(engine::Engine& engine);
  // The day's tower; resets any challenge.
  static void StartDaily(engine::Engine& engine);
  // Back to plain rounds (the lobby does it as it comes up).
  static void Leave();

  // Called as the round's scene is built: gives the round its seed, or reads
  // the seed it drew, so that the round can be sent on.
  static void SeedRound(GameMain& game);
  // A generator's seed as Random(seed) takes it.
  static std::uint64_t SeedOf(const engine::Random& random);

  static void ResetClassState();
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
