/*
 * Ends a round by filling in its heading, the same string RoundOver tests.
 */
#include "state/RoundState.h"

#include "engine/platform/AudioCues.h"

void RoundState::GameOver(int deadReasonIndex) {
  if (deadReasonIndex < 0 || static_cast<std::size_t>(deadReasonIndex) >= deadMessages.size()) return;
  const bool first = uiController.deadMessage.empty();
  uiController.deadMessage = deadMessages[static_cast<std::size_t>(deadReasonIndex)];
  // Reason 0 posts "miss" and then "gameover"; reason 1 posts "gameover" alone.
  if (first && deadReasonIndex == 0) engine::AudioCues::Post("miss");
  if (first) engine::AudioCues::Post("gameover");
}

void RoundState::GiveUp() {
  if (RoundOver()) return;
  uiController.deadMessage = giveUpMessage;
  engine::AudioCues::Post("gameover");
}
