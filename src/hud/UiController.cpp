/*
 * Copies the round state's money, points and dead message to the screen once a frame. Nothing is
 * pushed to it: a non-empty dead message is what opens the lost popup, and RoundOver decides
 * whether the round's strips are visible.
 */
#include "hud/UiController.h"

#include <cstring>

#include "engine/text/Language.h"
#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "persistence/MenueMain.h"
#include "state/RoundState.h"

void UiController::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(HPoints_t);
  m.Remap(Money_t);
  m.Remap(lostPopup_o);
  m.Remap(deadMessage_t);
  m.Remap(best_o);
  for (auto& o : roundOnly_o) m.Remap(o);
}

void UiController::OnFirstFrame() { RoundOf(GetEngine()).uiController.Money = 1000.0; }

void UiController::OnFrame() {
  RoundState& round = RoundOf(GetEngine());
  if (!round.uiController.deadMessage.empty()) {
    if (engine::SceneObject* popup = lostPopup_o.Get()) popup->SetActive(true);
    if (engine::TextLabel* line = deadMessage_t.Get()) line->text = engine::Tr(round.uiController.deadMessage);
  }
  if (engine::TextLabel* money = Money_t.Get()) {
    const double m = round.uiController.Money;
    // Comparing the bits lets a NaN match itself, where an ordinary comparison would reformat it
    // each frame. The text test rewrites a label that something else has changed.
    if (std::memcmp(&m, &moneyShown_, sizeof m) != 0 || money->text != moneyText_) {
      moneyShown_ = m;
      moneyText_ = engine::FormatNumber(m, m < 1000.0 ? "$0.00" : "$0 000.00");
      money->text = moneyText_;
    }
  }
  if (engine::TextLabel* points = HPoints_t.Get()) points->text = engine::PlainInteger(round.uiController.HPoints);
  // The record's best; the results raise it when the round beats it.
  for (const auto& o : roundOnly_o) {
    // The two values are equal only when a strip is in the wrong state, so SetActive is called
    // just on a change.
    if (o && o->ActiveSelf() == round.RoundOver()) o->SetActive(!round.RoundOver());
  }
  if (engine::SceneObject* strip = best_o.Get()) {
    if (engine::TextLabel* best = engine::FindTextLabel(*strip)) {
      best->text =
          engine::Tr("Best: ") + engine::PlainInteger(MenueMain::gameData ? MenueMain::gameData->hightScore : 0);
    }
  }
}
