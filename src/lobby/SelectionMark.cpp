/*
 * The mark is derived each frame from the button's label, which must equal selectedText exactly; a
 * missing or inactive button hides it.
 */
#include "lobby/SelectionMark.h"

#include "engine/ui/Ui.h"

void SelectionMark::RemapReferences(const engine::ReferenceMap& m) {
  m.Remap(select);
  m.Remap(mark);
}

void SelectionMark::Follow() {
  engine::Button* b = select.Get();
  const engine::TextLabel* label = b ? engine::FindTextLabel(b->GetObject()) : nullptr;
  const bool on = b && b->GetObject().ActiveSelf() && label && label->text == selectedText;
  if (mark && mark->ActiveSelf() != on) mark->SetActive(on);
}
