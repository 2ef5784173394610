/*
 * Flips the reduced-motion setting, clicks, and updates the caption at once instead of waiting for
 * the next frame's Refresh.
 */
#include "round/MotionSwitch.h"

#include "engine/platform/AudioCues.h"
#include "engine/render/Motion.h"
#include "engine/text/Language.h"
#include "engine/ui/Ui.h"

void MotionSwitch::Toggle() {
  engine::motion::SetReduced(!engine::motion::Reduced());
  engine::AudioCues::Post("click");
  Refresh();
}

void MotionSwitch::Refresh() {
  if (!caption_t) return;
  const char* want = engine::Tr(engine::motion::Reduced() ? onText : offText);
  // Refresh runs every frame, so the text is assigned only when it differs.
  if (caption_t->text != want) caption_t->text = want;
}

void MotionSwitch::RemapReferences(const engine::ReferenceMap& m) { m.Remap(caption_t); }
