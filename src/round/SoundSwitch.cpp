/*
 * Flips the engine's mute setting and words the caption from it.
 */
#include "round/SoundSwitch.h"

#include "engine/platform/AudioCues.h"
#include "engine/text/Language.h"
#include "engine/ui/Ui.h"

void SoundSwitch::Toggle() {
  engine::AudioCues::SetMuted(!engine::AudioCues::Muted());
  // Posted after the flip, so the click falls under the new setting.
  engine::AudioCues::Post("click");
  Refresh();
}

void SoundSwitch::Refresh() {
  if (!caption_t) return;
  const bool muted = engine::AudioCues::Muted();
  const char* want = shortCaption ? (muted ? engine::Tr("Off") : engine::Tr("On"))
                                  : (muted ? engine::Tr("Sound: Off") : engine::Tr("Sound: On"));
  // Refresh runs every frame; comparing first assigns the text only when it changes.
  if (caption_t->text != want) caption_t->text = want;
}

void SoundSwitch::RemapReferences(const engine::ReferenceMap& m) { m.Remap(caption_t); }
