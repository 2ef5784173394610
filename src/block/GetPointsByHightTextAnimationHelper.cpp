#include "block/GetPointsByHightTextAnimationHelper.h"

#include "engine/text/Text.h"
#include "engine/ui/Ui.h"

void GetPointsByHightTextAnimationHelper::OnFrame() {
  if (!changeValue) return;
  if (auto* label = GetObject().GetComponent<engine::TextLabel>()) {
    label->text = engine::FormatNumber(newValue, "### ###");
  }
}
