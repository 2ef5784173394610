// What a session of play keeps between scenes: the kind of round the lobby
// hands to the next "Game" scene, the services the program lends the scenes,
// and the settings given on the command line. One lives in each engine, for
// as long as the engine does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Engine.h"

enum class ChallengeMode {
  Normal,
  Watch,  // the friend's round plays back; nothing is awarded or saved
  Beat,   // a normal round on the friend's seed
};

struct SessionState {
  struct ChallengeRoundFields {
    ChallengeMode mode = ChallengeMode::Normal;
    long long friendPoints = 0;
    std::uint64_t friendSeed = 0;
    float friendBaseSpeed = 2;
    bool daily = false;
    std::string dailyDate;
    // The seed the round in the "Game" scene plays on, set as the scene is built.
    std::uint64_t roundSeed = 0;
    // The base's speed the round starts with, which otherwise carries over from
    // the round before: a friend's round and its try start as the friend's did,
    // and every player's daily tower at the first speed.
    float roundBaseSpeed = 2;

    // Set by the program. share: hands the round that just ended to a friend
    // (clipboard or share sheet); returns what the player is told. paste: reads
    // a code from the clipboard and watches it. watch: watches a code, or sets
    // the notice saying why not; true when the round is on its way.
    std::function<std::string()> share;
    std::function<void()> paste;
    std::function<bool(std::string_view code)> watch;
    // True while the program has a finished round that share can send.
    std::function<bool()> canShare;

    bool Watching() const { return mode == ChallengeMode::Watch; }
    // Starts watching: the next round (which the program loads) is the friend's.
    void StartWatch(long long points, std::uint64_t seed, float baseSpeed) {
      mode = ChallengeMode::Watch;
      friendPoints = points;
      friendSeed = seed;
      friendBaseSpeed = baseSpeed;
      daily = false;
    }
    // Back to plain rounds (the lobby does it as it comes up).
    void Leave() {
      mode = ChallengeMode::Normal;
      daily = false;
    }
  } challengeRound;

  struct LobbyUiControllerFields {
    // The privacy page given on the command line, in place of the stored one.
    std::string privacyUrlOverride;
  } lobbyUiController;

  struct DailyFields {
    // Today's date when set (tests, screenshots), "YYYY-MM-DD".
    std::string todayOverride;
  } daily;
};

inline SessionState& SessionOf(engine::Engine& e) { return e.Owned<SessionState>(); }
inline const SessionState& SessionOf(const engine::Engine& e) { return e.Owned<SessionState>(); }
