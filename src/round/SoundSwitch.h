// A button that turns the game's sound on and off. Every switch and the M key
// share one stored choice, so the caption follows whichever changed it last.
#pragma once

#include "engine/core/SceneObject.h"

namespace engine {
class TextLabel;
}

class SoundSwitch : public engine::BehaviourOf<SoundSwitch> {
 public:
  engine::Handle<engine::TextLabel> caption_t;
  bool shortCaption = false;  // "On" / "Off", for a switch that shows a speaker beside it

  void Toggle();
  // "Sound: On" or "Sound: Off" (or the short form), from the stored choice.
  void Refresh();

  void RemapReferences(const engine::ReferenceMap& m) override;

 protected:
  void OnEnable() override { Refresh(); }
  void OnFrame() override { Refresh(); }
};
