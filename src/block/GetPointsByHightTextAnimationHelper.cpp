/*
 * Each frame after changeValue is set, rewrites the label from the round state, so a later
 * newValue shows too.
 */
#include "block/GetPointsByHightTextAnimationHelper.h"

#include "engine/text/Text.h"
#include "engine/ui/Ui.h"
#include "state/RoundState.h"

void GetPointsByHightTextAnimationHelper::OnFrame() {
  if (!changeValue) return;
  if (auto* label = GetObject().GetComponent<engine::TextLabel>()) {
    label->text = engine::FormatNumber(RoundOf(GetEngine()).getPointsByHightTextAnimationHelper.newValue, "### ###");
  }
}
