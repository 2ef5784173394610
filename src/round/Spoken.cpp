/*
 * Builds the spoken sentences for a round's end and a purchase, and announces the former once per
 * round. The announcer notes the gold at its first frame, polls until the round is over and its
 * results are showing, then speaks the difference.
 */
#include "round/Spoken.h"

#include "engine/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Announce.h"
#include "engine/text/Language.h"
#include "engine/text/Text.h"
#include "hud/GoldTexController.h"
#include "persistence/MenueMain.h"
#include "state/RoundState.h"

namespace spoken {

std::string RoundEnd(const std::string& deadMessage, std::int64_t points, std::int64_t goldEarned,
                     std::int64_t goldTotal) {
  // Translated first, so the check for a closing mark looks at the words the player hears.
  std::string out = engine::Tr(deadMessage);
  // The dead messages carry no full stop of their own.
  if (!out.empty() && out.back() != '.' && out.back() != '!') out += '.';
  out += ' ';
  out += engine::Fill(engine::Tr("Points: {0}."), engine::PlainInteger(points));
  if (goldTotal >= 0) {
    out += ' ';
    out += engine::Fill(engine::Tr("Gold earned: {0}."), engine::PlainInteger(goldEarned));
    out += ' ';
    out += engine::Fill(engine::Tr("Gold in all: {0}."), engine::PlainInteger(goldTotal));
  }
  return out;
}

std::string Purchase(std::int64_t price, std::int64_t goldLeft) {
  return engine::Fill(engine::Tr("Bought for {0} gold."), engine::PlainInteger(price)) + ' ' +
         engine::Fill(engine::Tr("Gold left: {0}."), engine::PlainInteger(goldLeft));
}

}  // namespace spoken

namespace {

// The round's results panel, once its gold is awarded; null while it waits.
// `none` tells a round without one.
const GoldTexController* ShownResults(const engine::Scene& scene, bool& none) {
  // An inactive panel still clears `none`, which lets the caller tell "wait" from "nothing to wait
  // for".
  none = true;
  for (const auto& o : scene.Objects()) {
    if (o->IsDestroyed()) continue;
    if (const auto* results = o->GetComponent<GoldTexController>()) {
      none = false;
      if (results->IsActiveAndEnabled()) return results;
    }
  }
  return nullptr;
}

}  // namespace

// The earnings are measured from this figure, so it must be taken before the round awards any
// gold; -1 marks a missing record.
void RoundEndAnnouncer::OnFirstFrame() { goldAtStart_ = MenueMain::gameData ? MenueMain::gameData->gold : -1; }

void RoundEndAnnouncer::OnFrame() {
  RoundState& round = RoundOf(GetEngine());
  if (said || !round.RoundOver()) return;
  bool none = false;
  // Waits only while a results panel exists but is not active yet.
  if (!ShownResults(GetEngine().CurrentScene(), none) && !none) return;
  said = true;
  SetIdle(true);
  // With 100 at the start and 112 now, 12 is earned; a record missing at either moment gives -1,
  // which drops both gold sentences.
  const std::int64_t total = MenueMain::gameData && goldAtStart_ >= 0 ? MenueMain::gameData->gold : -1;
  engine::announce::Say(spoken::RoundEnd(round.uiController.deadMessage, round.uiController.HPoints,
                                         total >= 0 ? total - goldAtStart_ : 0, total));
}
