/*
 * Sets up challenge and daily rounds, seeds them and compares the scores afterwards. BeatIt and
 * StartDaily leave their choice in the session and load the "Game" scene, where SeedRound turns it
 * into a generator and a starting speed. SeedRound also writes back the seed and speed in use.
 * ChallengeResults reads the same mode when it is enabled, so the mode has to last until the
 * results.
 */
#include "lobby/Challenge.h"

#include <cstring>
#include <type_traits>

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "lobby/Daily.h"
#include "round/GameMain.h"
#include "state/RoundState.h"
#include "state/SessionState.h"

void ChallengeRound::BeatIt(engine::Engine& engine) {
  // Only the mode changes: the friend's seed and base speed stay in the session, which gives the
  // same tower again.
  SessionOf(engine).challengeRound.mode = Mode::Beat;
  engine.LoadScene("Game");
}

void ChallengeRound::StartDaily(engine::Engine& engine) {
  SessionState& session = SessionOf(engine);
  session.challengeRound.mode = Mode::Normal;
  session.challengeRound.daily = true;
  // The date is fixed at the start, so a round played past midnight UTC still counts for the day
  // it was seeded from.
  session.challengeRound.dailyDate = Daily::Today(session);
  engine.LoadScene("Game");
}

// Copies the generator's state without drawing from it. The result is the round's seed only if it
// is taken before the first draw.
std::uint64_t ChallengeRound::SeedOf(const engine::Random& random) {
  // The generator is its state and nothing else; Random(seed) starts from exactly that state.
  static_assert(std::is_trivially_copyable_v<engine::Random> && sizeof(engine::Random) == sizeof(std::uint64_t));
  std::uint64_t seed = 0;
  std::memcpy(&seed, &random, sizeof seed);
  return seed;
}

void ChallengeRound::SeedRound(GameMain& game) {
  SessionState::ChallengeRoundFields& c = SessionOf(game.GetEngine()).challengeRound;
  // A reference, so the assignments below change the round's own speed.
  float& speed = RoundOf(game.GetEngine()).baseController.speed;
  std::optional<std::uint64_t> seed;
  // A challenge is tested first and so wins over a daily flag that is still set.
  if (c.mode != Mode::Normal) {
    seed = c.friendSeed;
    speed = c.friendBaseSpeed;
  } else if (c.daily) {
    // An invalid date gives no seed, and the round then keeps the generator it already has.
    seed = Daily::SeedOf(c.dailyDate);
    // Every player's daily tower starts at the first speed.
    speed = RoundState::BaseControllerFields{}.speed;
  }
  if (seed) game.random = engine::Random(*seed);
  // Read after any reseeding, so it is right for a given seed and for one the round drew itself.
  c.roundSeed = SeedOf(game.random);
  c.roundBaseSpeed = speed;
}

void ChallengeResults::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(challenge_B);
  m.Remap(challengeStatus_t);
  m.Remap(duel_o);
  m.Remap(you_t);
  m.Remap(friend_t);
  m.Remap(againCaption_t);
  m.Remap(panel_o);
  m.Remap(watchBanner_o);
}

void ChallengeResults::Share() {
  // Calling an empty std::function throws, so an unset service ends the method here.
  if (!SessionOf(GetEngine()).challengeRound.share) return;
  const std::string said = SessionOf(GetEngine()).challengeRound.share();
  if (challengeStatus_t) challengeStatus_t->text = said;
}

void ChallengeResults::OnEnable() {
  using Mode = ChallengeRound::Mode;
  const Mode mode = SessionOf(GetEngine()).challengeRound.mode;
  // build makes the controls used below, so it runs first. It is moved out and cleared before the
  // call, so enabling the popup again does not build them twice.
  if (build) {
    auto once = std::move(build);
    build = nullptr;
    once(*this);
  }
  const long long points = RoundOf(GetEngine()).uiController.HPoints;
  // The mode test keeps a watched or beaten round out of the day's best even if the daily flag is
  // set.
  if (SessionOf(GetEngine()).challengeRound.daily && mode == Mode::Normal)
    Daily::Record(SessionOf(GetEngine()).challengeRound.dailyDate, points);
  if (watchBanner_o) watchBanner_o->SetActive(false);
  const bool duel = mode != Mode::Normal;
  if (duel_o) {
    duel_o->SetActive(duel);
    // After watching, the friend's score fills the place of the gold, which a watched round does not award.
    if (auto* rect = duel_o->GetComponent<engine::RectTransform>())
      rect->SetAnchoredPosition({0, mode == Mode::Watch ? 18.0f : -284.0f});
  }
  if (you_t) {
    you_t->GetObject().SetActive(mode == Mode::Beat);
    you_t->text = engine::Tr("You: ") + engine::PlainInteger(points);
  }
  if (friend_t) {
    friend_t->text = engine::Tr("Friend: ") + engine::PlainInteger(SessionOf(GetEngine()).challengeRound.friendPoints);
    // Alone after watching, side by side with the player's after a try.
    if (auto* rect = friend_t->GetObject().GetComponent<engine::RectTransform>())
      rect->SetAnchoredPosition({mode == Mode::Beat ? 150.0f : 0.0f, 0});
  }
  if (againCaption_t && mode == Mode::Watch) againCaption_t->text = engine::Tr("Beat it");
  // A watched round is the friend's to send, not this player's.
  const bool canShare = mode != Mode::Watch && SessionOf(GetEngine()).challengeRound.canShare &&
                        SessionOf(GetEngine()).challengeRound.canShare();
  // A duel hides the button, so it can appear only after a normal round.
  if (challenge_B) challenge_B->GetObject().SetActive(canShare && !duel);
  if (challengeStatus_t) challengeStatus_t->text.clear();
}
